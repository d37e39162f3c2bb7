# Fails the build when a renderer file would end or break the inline <style>/<script> element
# that the head fragment puts it in. Usage: cmake -DFILES="a;b;c" -P CheckKaTeX.cmake
foreach(file IN LISTS FILES)
    file(READ "${file}" text)
    string(TOLOWER "${text}" text)
    foreach(marker "</script" "<body" "<!--")
        string(FIND "${text}" "${marker}" at)
        if(NOT at EQUAL -1)
            message(FATAL_ERROR "${file} contains \"${marker}\" and cannot be inlined in a page.")
        endif()
    endforeach()
endforeach()
