# With QUILTORA_FUZZ every target is built with libFuzzer's coverage, so the fuzz targets see into
# the program's library; only the targets in fuzz/ link libFuzzer's main.
if(QUILTORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUILTORA_FUZZ needs clang, not ${CMAKE_CXX_COMPILER_ID}: configure a fresh build "
                        "folder with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()
