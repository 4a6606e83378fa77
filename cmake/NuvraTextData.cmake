# Tables of the text rules generated from maintained outside data at configure time: the
# top-level domains from the public suffix list, and the grapheme break properties from the
# Unicode character database. A change of either file configures again.

# Writes content to path only when it differs, so an unchanged table rebuilds nothing.
function(nuvra_write_if_changed path content)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()

function(nuvra_configure_depends file)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  endif()
endfunction()

# nuvra_generate_top_level_domains(<output.cpp>)
# Defines nuvra::platform::tweettext::kTopLevelDomains, separated by spaces: the last label of every rule
# of the public suffix list. That is every one-label rule, and also the country codes the list
# only has wildcard rules under ("*.bd", "*.za").
function(nuvra_generate_top_level_domains output)
  set(source ${NUVRA_PUBLIC_SUFFIX_LIST})
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "The public suffix list is missing: ${source} (Debian package publicsuffix)")
  endif()
  nuvra_configure_depends(${source})
  # A rule is read up to the first whitespace; comments start with "//".
  file(STRINGS ${source} lines ENCODING UTF-8 REGEX "^[^/ \t]")
  set(labels "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^ \t]+" rule "${line}")
    string(REGEX MATCH "[^.!*]+$" label "${rule}")
    if(NOT "${label}" STREQUAL "")
      list(APPEND labels "${label}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES labels)
  list(JOIN labels " " names)
  nuvra_write_if_changed(${output}
"// Generated from ${source}: do not edit.
namespace nuvra::platform::tweettext {
extern const char16_t kTopLevelDomains[];
const char16_t kTopLevelDomains[] = u\"${names}\";
}  // namespace nuvra::platform::tweettext
")
endfunction()

# Appends "<first hex, 6 digits>:<last hex>:<property>" for each range of a property file to list_var.
function(nuvra_read_unicode_ranges file property_regex list_var)
  file(STRINGS ${file} lines REGEX "^[0-9A-F]+(\\.\\.[0-9A-F]+)? *; *(${property_regex}) *(#.*)?$")
  set(ranges ${${list_var}})
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([0-9A-F]+)(\\.\\.([0-9A-F]+))? *; *([A-Za-z_]+)" match "${line}")
    set(first ${CMAKE_MATCH_1})
    set(last ${CMAKE_MATCH_3})
    set(property ${CMAKE_MATCH_4})
    if("${last}" STREQUAL "")
      set(last ${first})
    endif()
    string(LENGTH ${first} length)
    while(length LESS 6)
      string(PREPEND first "0")
      math(EXPR length "${length} + 1")
    endwhile()
    list(APPEND ranges "${first}:${last}:${property}")
  endforeach()
  set(${list_var} ${ranges} PARENT_SCOPE)
endfunction()

# nuvra_generate_grapheme_break_table(<output.cpp>)
# Defines nuvra::model::text::kGraphemeBreakRanges, sorted by first code point: each range's
# Grapheme_Cluster_Break value, or ExtendedPictographic for Extended_Pictographic code points (which
# all have the value Other). Code points in no range are Other.
function(nuvra_generate_grapheme_break_table output)
  set(properties ${NUVRA_UNICODE_DATA_DIR}/auxiliary/GraphemeBreakProperty.txt)
  set(emoji ${NUVRA_UNICODE_DATA_DIR}/emoji/emoji-data.txt)
  foreach(source IN ITEMS ${properties} ${emoji})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "Unicode data is missing: ${source} (Debian package unicode-data)")
    endif()
    nuvra_configure_depends(${source})
  endforeach()
  set(ranges "")
  nuvra_read_unicode_ranges(${properties} "[A-Za-z_]+" ranges)
  nuvra_read_unicode_ranges(${emoji} "Extended_Pictographic" ranges)
  list(SORT ranges)
  set(rows "")
  foreach(range IN LISTS ranges)
    string(REGEX MATCH "^([^:]+):([^:]+):(.+)$" match "${range}")
    string(REPLACE "_" "" property ${CMAKE_MATCH_3})
    string(APPEND rows "    {0x${CMAKE_MATCH_1}, 0x${CMAKE_MATCH_2}, GraphemeBreak::${property}},\n")
  endforeach()
  list(LENGTH ranges count)
  nuvra_write_if_changed(${output}
"// Generated from ${properties} and ${emoji}: do not edit.
#include \"model/GraphemeBreak.h\"

namespace nuvra::model::text {

const GraphemeBreakRange kGraphemeBreakRanges[] = {
${rows}};
const std::size_t kGraphemeBreakRangeCount = ${count};

}  // namespace nuvra::model::text
")
endfunction()
