/*
 * Fills libjpeg's standard error manager, then sends fatal errors to a longjmp on the trap's
 * buffer, counts warnings and prints nothing.
 */
#include "platform/pictures/jpegerrortrap.h"

namespace quiltora {

namespace {

[[noreturn]] void jumpBack(j_common_ptr info)
{
    // The cast holds because manager is the trap's first member.
    std::longjmp(reinterpret_cast<JpegErrorTrap *>(info->err)->jump, 1);
}

void countWarning(j_common_ptr info, int level)
{
    if (level < 0)
        ++info->err->num_warnings;
}

// a windowed program has nowhere to print them
void stayQuiet(j_common_ptr) {}

} // namespace

jpeg_error_mgr *JpegErrorTrap::install()
{
    jpeg_std_error(&manager);
    manager.error_exit = jumpBack;
    manager.emit_message = countWarning;
    manager.output_message = stayQuiet;
    return &manager;
}

} // namespace quiltora
