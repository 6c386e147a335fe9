#pragma once

// libjpeg's C library reports errors by calling back, never by returning; every caller of it uses
// this one error manager. An error jumps back to the setjmp of the step that called libjpeg, so
// such a step keeps only plain data in its frame (the jump skips destructors) and no C++ exception
// ever crosses libjpeg. Warnings are counted, nothing is printed.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace quiltora {

struct JpegErrorTrap {
    jpeg_error_mgr manager; // first, so libjpeg's pointer to it is a pointer to the trap
    std::jmp_buf jump;

    /// Sets the trap up; the result goes into the libjpeg object's err before it is created.
    jpeg_error_mgr *install();
    /// libjpeg's code of the error that jumped.
    int code() const { return manager.msg_code; }
    long warnings() const { return manager.num_warnings; }
};

} // namespace quiltora
