# The Win32 core of the native window layer, free of Qt: declared here once for the Qt build's
# platform layer and for the Windows side without Qt (platform/windows) with its tests.
add_library(vantrel_winnative STATIC ${CMAKE_CURRENT_LIST_DIR}/WinNative.h ${CMAKE_CURRENT_LIST_DIR}/WinNative.cpp)
target_include_directories(vantrel_winnative PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vantrel_winnative PUBLIC user32)
