/*
 * Starts the application under its title text, creating the main form and then the capture form
 * inside the callback given to Start.
 */
#include "platform/controls/application.h"
#include "platform/text/texts.h"
#include "ui/CaptureWindow1.h"
#include "ui/MainWindow1.h"

using namespace quiltora;

int main(int argc, char **argv)
{
    Application application(argc, argv);
    return application.Start(QString::fromUtf16(texts::ApplicationTitle), [&] {
        application.CreateForm(MainForm1);
        application.CreateForm(CaptureForm1);
    });
}
