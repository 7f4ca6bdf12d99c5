# Cross toolchain for 64-bit Windows; its programs run here under 64-bit wine.
set(VANTREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
find_program(VANTREL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VANTREL_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTREL_WINE64})
endif()
