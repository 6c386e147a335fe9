/*
 * Registers a Qt accessibility factory that gives the program's own control classes a role and,
 * for text controls, a name. accessibleFor compares the class name Qt passes with each known name.
 * A non-widget or an unlisted class gets nullptr, which leaves the object to Qt's default
 * interfaces.
 */
#include "platform/accessibility.h"

#include "platform/form.h"
#include "platform/widgets.h"

#include <QAccessibleWidget>

namespace quiltora {

namespace {

// A control that shows one line of text: its name is that text, as the user reads it.
class TextAccessible : public QAccessibleWidget {
public:
    // The name comes from a plain function pointer, which the captureless lambdas below convert
    // to.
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

QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (className == u"quiltora::TImage" || className == u"quiltora::TShape")
        return new QAccessibleWidget(widget, QAccessible::Graphic);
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
    // The role is whatever the panel's AccessibleRole holds when the interface is made.
    if (className == u"quiltora::TPanel")
        return new QAccessibleWidget(widget, static_cast<TPanel *>(widget)->AccessibleRole);
    if (className == u"quiltora::TForm")
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    // A function-local static is initialised once, so repeated calls install the factory only one
    // time. The comma expression lets the void call initialise a bool.
    static const bool installed = (QAccessible::installFactory(accessibleFor), true);
    Q_UNUSED(installed);
}

} // namespace quiltora
