# Sanitizer builds (-DVORLANE_SANITIZE=address|thread|fuzz), as the scripts and
# CMakePresets.json configure them. Included from the root CMakeLists.txt.
if(VORLANE_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(VORLANE_SANITIZE STREQUAL "fuzz")
    # clang only: everything instrumented for libFuzzer, ASan and UBSan; the
    # fuzz targets (tests/fuzz) add libFuzzer's own main.
    add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(VORLANE_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
