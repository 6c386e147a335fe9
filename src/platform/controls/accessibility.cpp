/*
 * Registers a Qt accessibility factory for the program's own controls. Panels and forms get
 * ContainerAccessible, whose child list is the base widget's children with every TShape-derived
 * object removed, so screen readers do not walk into decorations. A shape that is asked about
 * directly still answers, through DecorationAccessible, with no role and the invisible state. Text
 * controls are named by their captions, and unlisted classes get nullptr so that Qt's defaults
 * apply.
 */
#include "platform/controls/accessibility.h"

#include "platform/controls/form.h"
#include "platform/controls/widgets.h"

#include <QAccessibleWidget>

namespace quiltora {

namespace {

// A control that shows one line of text: its name is that text, as the user reads it.
class TextAccessible : public QAccessibleWidget {
public:
    TextAccessible(QWidget *widget, QString (*textOf)(QWidget *))
        : QAccessibleWidget(widget, QAccessible::StaticText), textOf_(textOf)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return textOf_(widget());
        return QAccessibleWidget::text(t);
    }

private:
    QString (*textOf_)(QWidget *);
};

// A decoration (a shape) is nothing a reader needs: a container leaves it out of its children.
bool isDecoration(const QObject *object)
{
    // inherits checks the whole class chain, so subclasses of TShape count as decorations too.
    return object->inherits("quiltora::TShape");
}

class ContainerAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    // All three overrides rebuild the filtered list, so the count, the lookup and the index agree
    // even as children come and go.
    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QAccessibleInterface *> children = shownChildren();
        // An index outside the filtered list gives nullptr rather than reaching past its end.
        return index >= 0 && index < children.size() ? children.at(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A decoration, or any interface not in the filtered list, gives -1.
        return int(shownChildren().indexOf(const_cast<QAccessibleInterface *>(child)));
    }

private:
    QList<QAccessibleInterface *> shownChildren() const
    {
        QList<QAccessibleInterface *> children;
        for (int i = 0, n = QAccessibleWidget::childCount(); i < n; ++i) {
            QAccessibleInterface *child = QAccessibleWidget::child(i);
            // Null interfaces from the base class are dropped as well; a child with no object is
            // kept.
            if (child && !(child->object() && isDecoration(child->object())))
                children << child;
        }
        return children;
    }
};

// A decoration answers when asked directly, as nothing to be seen.
class DecorationAccessible : public QAccessibleWidget {
public:
    explicit DecorationAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Only the invisible flag is added; every other state bit stays as the widget reports it.
        s.invisible = true;
        return s;
    }
};

QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (className == u"quiltora::TImage")
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    if (className == u"quiltora::TShape")
        return new DecorationAccessible(widget);
    if (className == u"quiltora::TShadowLabel")
        return new TextAccessible(widget,
                                  [](QWidget *w) { return static_cast<TShadowLabel *>(w)->Caption(); });
    if (className == u"quiltora::TdxfLabel")
        return new TextAccessible(widget, [](QWidget *w) { return static_cast<TdxfLabel *>(w)->Caption; });
    if (className == u"quiltora::TGradBox") {
        // a box with a caption is read as its caption; a plain one is a bar
        if (static_cast<TGradBox *>(widget)->Caption.isEmpty())
            return new QAccessibleWidget(widget, QAccessible::Pane);
        return new TextAccessible(widget, [](QWidget *w) { return static_cast<TGradBox *>(w)->Caption; });
    }
    if (className == u"quiltora::TPanel")
        return new ContainerAccessible(widget, static_cast<TPanel *>(widget)->AccessibleRole);
    if (className == u"quiltora::TForm")
        return new ContainerAccessible(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    // Initialised only once, so calling again does not install the factory a second time.
    static const bool installed = (QAccessible::installFactory(accessibleFor), true);
    Q_UNUSED(installed);
}

} // namespace quiltora
