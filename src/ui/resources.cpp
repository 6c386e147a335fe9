#include "ui/resources.h"

#include <QtCore/qglobal.h>

// The compiled resources sit in a static library where nothing refers to them, so the linker drops them
// unless their initialiser is called; the macro has to be used outside any namespace.
static void initBundledResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace quiltora {

void initResources()
{
    static const bool done = (initBundledResources(), true);
    Q_UNUSED(done);
}

} // namespace quiltora
