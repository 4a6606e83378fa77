# cmake -DFILES="program|library|..." -P NoTestKeychain.cmake
# Fails when one of the files holds a test keychain: the file keychain's class, or the settings that
# chose the tests' keychains.
string(REPLACE "|" ";" files "${FILES}")
foreach(file IN LISTS files)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not built: ${file}")
  endif()
  file(STRINGS "${file}" found REGEX "FileKeychainBackend|NUVRA_KEYCHAIN_FILE|NUVRA_KEYCHAIN_BACKEND")
  if(found)
    list(GET found 0 first)
    message(FATAL_ERROR "${file} holds a test keychain (${first})")
  endif()
endforeach()
