# What text_editor.exe loads at run time when built with MinGW, as windeployqt would copy
# it: the Qt libraries, the platform and style plugins, the MinGW runtime and ICU. The same
# list fills the build's bin/ folder (so that the tests run under Wine) and the package.

function(editor_mingw_runtime_library name out_var)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "The MinGW runtime library ${name} was not found")
    endif()
    get_filename_component(path "${path}" REALPATH)
    set(${out_var} "${path}" PARENT_SCOPE)
endfunction()

editor_mingw_runtime_library(libstdc++-6.dll editor_libstdcxx)
editor_mingw_runtime_library(libgcc_s_seh-1.dll editor_libgcc)
editor_mingw_runtime_library(libwinpthread-1.dll editor_libwinpthread)

# ICU's data library: the full one by default; scripts/windows/ give the one trimmed to the
# data the program uses, under the same name, which icuuc72.dll loads.
set(EDITOR_MINGW_ICU_DATA ${EDITOR_MINGW_ICU_ROOT}/bin/icudt72.dll
    CACHE FILEPATH "icudt72.dll to ship and to test with")
if(NOT EDITOR_MINGW_ICU_DATA MATCHES "/icudt72\\.dll$")
    message(FATAL_ERROR "EDITOR_MINGW_ICU_DATA must name a file called icudt72.dll")
endif()

set(editor_runtime_libraries
    $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
    ${editor_libstdcxx} ${editor_libgcc} ${editor_libwinpthread}
    ${EDITOR_MINGW_ICU_ROOT}/bin/icuuc72.dll ${EDITOR_MINGW_ICU_DATA})
set(editor_platform_plugin $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>)
set(editor_style_plugin $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>)
set(editor_image_plugin $<TARGET_FILE:Qt6::QICOPlugin>)

# The program and what it loads, laid out as the package ships them.
install(TARGETS text_editor RUNTIME DESTINATION .)
install(FILES ${editor_runtime_libraries} DESTINATION .)
install(FILES ${editor_platform_plugin} DESTINATION platforms)
install(FILES ${editor_style_plugin} DESTINATION styles)
install(FILES ${editor_image_plugin} DESTINATION imageformats)
# Qt's own Chinese texts for its standard dialogs and buttons, where Debian has them.
set(editor_qt_translation /usr/share/qt6/translations/qtbase_zh_CN.qm)
if(EXISTS ${editor_qt_translation})
    install(FILES ${editor_qt_translation} DESTINATION translations)
endif()

# The same files beside the built programs, the test programs' Qt6Test.dll too.
set(editor_runtime_dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
add_custom_target(editor_windows_runtime ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${editor_runtime_dir}/platforms
        ${editor_runtime_dir}/styles ${editor_runtime_dir}/imageformats
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${editor_runtime_libraries}
        $<TARGET_FILE:Qt6::Test> ${editor_runtime_dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${editor_platform_plugin}
        ${editor_runtime_dir}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${editor_style_plugin}
        ${editor_runtime_dir}/styles
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${editor_image_plugin}
        ${editor_runtime_dir}/imageformats
    COMMENT "Copying the libraries that the programs load into bin/"
    VERBATIM)

# Qt's Chinese texts beside the test programs too, where the program looks for them.
if(EXISTS ${editor_qt_translation})
    add_custom_command(TARGET editor_windows_runtime POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory ${editor_runtime_dir}/translations
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${editor_qt_translation}
            ${editor_runtime_dir}/translations
        VERBATIM)
endif()
