# The names the user's pages quote against what the built plug-in reports
# (scripts/check-doc-names.py), and the checker itself against a page of planted
# wrong quotes: it must report exactly the lines in planted-names.expected.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(_doc_names ${PROJECT_SOURCE_DIR}/scripts/check-doc-names.py)
add_test(NAME doc_names
         COMMAND ${Python3_EXECUTABLE} ${_doc_names} --plugin $<TARGET_FILE:Nacrel> --host $<TARGET_FILE:ffgl-host>
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
add_test(NAME doc_names_planted
         COMMAND ${Python3_EXECUTABLE} ${_doc_names} --plugin $<TARGET_FILE:Nacrel> --host $<TARGET_FILE:ffgl-host>
                 --expect ${CMAKE_CURRENT_SOURCE_DIR}/docs/planted-names.expected tests/docs/planted-names.md
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(doc_names doc_names_planted PROPERTIES
                     ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1;EGL_PLATFORM=surfaceless")
