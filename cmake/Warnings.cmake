# The compiler's warnings, in one place. QUILTORA_WERROR, which CI turns on, makes each an error.
option(QUILTORA_WERROR "Treat every compiler warning as an error" OFF)

add_library(quiltora_warnings INTERFACE)
target_compile_options(quiltora_warnings INTERFACE -Wall -Wextra $<$<BOOL:${QUILTORA_WERROR}>:-Werror>)

# The program's own code is kept clean also of conversions that narrow or change a sign.
add_library(quiltora_strict_warnings INTERFACE)
target_link_libraries(quiltora_strict_warnings INTERFACE quiltora_warnings)
target_compile_options(quiltora_strict_warnings INTERFACE -Wconversion -Wsign-conversion)
