#pragma once

// Inside the imaging layer only: libjpeg's errors as a jump back to the caller.

#include <csetjmp>
#include <cstdio> // before jpeglib.h, which uses FILE
#include <jpeglib.h>

namespace vx::imaging::detail {

// libjpeg ends an error by calling error_exit, which must not return: here it keeps the
// message and jumps to `jump`, which the caller sets with setjmp in the frame that calls
// libjpeg (a frame of plain data only). Warnings are not printed.
struct JpegErrorTrap {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];

    // The error manager to hand to a compress or decompress struct.
    jpeg_error_mgr* manager() {
        jpeg_std_error(&pub);
        pub.error_exit = [](j_common_ptr cinfo) {
            auto* trap = reinterpret_cast<JpegErrorTrap*>(cinfo->err);
            (*cinfo->err->format_message)(cinfo, trap->message);
            std::longjmp(trap->jump, 1);
        };
        pub.output_message = [](j_common_ptr) {};
        return &pub;
    }
};

} // namespace vx::imaging::detail
