#pragma once

#include <QApplication>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quiltora {

/// The application object: title, the forms in the order they are made, the event loop, and the
/// one place where a failure that escapes a handler is caught and shown.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    ~Application() override;

    const QString &Title() const { return title_; }
    void SetTitle(const QString &title);

    /// Makes a form and keeps it for the rest of the run; the first one made is the main window.
    template <class Form> void CreateForm(Form *&reference)
    {
        auto form = std::make_unique<Form>();
        reference = form.get();
        forms_.push_back(std::move(form));
    }

    /// Shows the main window and processes events until it is closed.
    void Run();

    /// The whole run: title, the forms made by createForms, the event loop. Always 0, also when a
    /// form cannot be made (that failure is shown, and no window is).
    int Start(const QString &title, const std::function<void()> &createForms);

    /// Runs a handler; a failure escaping it ends it and is shown in the failure box. Every handler
    /// is started through here (connectHandler), so no exception ever unwinds through Qt's own frames.
    static void invokeHandler(const std::function<void()> &handler) noexcept;

    /// Shows the failure in flight (call from a catch block).
    static void ShowException() noexcept;

protected:
    bool notify(QObject *receiver, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString title_;
    std::vector<std::unique_ptr<QWidget>> forms_;
};

/// Connects a control's signal to a handler: on every emission the handler runs inside
/// Application::invokeHandler, given the control as its sender and then the signal's arguments. The
/// connection ends with the control or with context.
template <class Control, class SignalOwner, class... Args, class Handler>
QMetaObject::Connection connectHandler(Control *control, void (SignalOwner::*signal)(Args...),
                                       QObject *context, Handler handler)
{
    return QObject::connect(control, signal, context, [control, handler = std::move(handler)](Args... args) {
        Application::invokeHandler([&] { handler(static_cast<QObject *>(control), args...); });
    });
}

/// The same for a handler that is a member of a form, as `SpeedButton5Click` is of the main window.
template <class Control, class SignalOwner, class... Args, class Form, class... HandlerArgs>
QMetaObject::Connection connectHandler(Control *control, void (SignalOwner::*signal)(Args...), Form *form,
                                       void (Form::*handler)(QObject *sender, HandlerArgs...))
{
    return connectHandler(control, signal, form, std::bind_front(handler, form));
}

} // namespace quiltora
