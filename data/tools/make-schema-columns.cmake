# Writes a C++ header listing every table the project scripts create with its
# columns in table order and the kind of value each holds, so that code which
# must know the schema's names (the report expression reader) takes them from
# the scripts themselves.
#
#   cmake -DSCRIPTS=<ws.sql;rk.sql> -DOUT=<header> -P make-schema-columns.cmake
#
# The scripts give every driver the same column names (only types differ,
# through their DRIVER words), so one list holds on every back-end. A CREATE
# TABLE statement is read as the scripts write it: "CREATE TABLE <name> (" on
# a line of its own, one column per line, and a line beginning with ")" at
# the end; anything else inside it stops the build rather than miss a column.

cmake_minimum_required(VERSION 3.25)

if(NOT OUT OR NOT SCRIPTS)
  message(FATAL_ERROR "make-schema-columns.cmake: OUT and SCRIPTS must be set")
endif()

set(rows)
set(sources)
foreach(script IN LISTS SCRIPTS)
  get_filename_component(name "${script}" NAME)
  list(APPEND sources "${name}")
  file(READ "${script}" content)
  # DRIVER lines hold ";", which CMake lists would split on.
  string(REGEX REPLACE "[][;\\\\]" " " content "${content}")
  string(REPLACE "\r" "" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(table "")
  foreach(line IN LISTS lines)
    if(table)
      if(line MATCHES "^\\)")
        if(NOT columns)
          message(FATAL_ERROR "make-schema-columns.cmake: ${name}: table ${table} has no columns")
        endif()
        list(JOIN columns " " joined)
        string(APPEND rows "    { \"${table}\", \"${joined}\", \"${kinds}\" },\n")
        set(table "")
      elseif(line MATCHES "^[ \t]+([a-z_][a-z0-9_]*)[ \t]+([A-Za-z]*)")
        list(APPEND columns "${CMAKE_MATCH_1}")
        set(type "${CMAKE_MATCH_2}")
        # w: whole numbers, f: other numbers, t: text, o: anything else
        if(type MATCHES "^(INTEGER|SMALLINT|BIGINT|vxAUTOKEY)$")
          string(APPEND kinds "w")
        elseif(type MATCHES "^(DOUBLE|REAL|FLOAT)$")
          string(APPEND kinds "f")
        elseif(type MATCHES "^(VARCHAR|CHAR|TEXT|vxTEXT)$")
          string(APPEND kinds "t")
        else()
          string(APPEND kinds "o")
        endif()
      else()
        message(FATAL_ERROR "make-schema-columns.cmake: ${name}: unexpected line in table ${table}: ${line}")
      endif()
    elseif(line MATCHES "^CREATE TABLE ([a-z_][a-z0-9_]*) \\($")
      set(table "${CMAKE_MATCH_1}")
      set(columns)
      set(kinds "")
    elseif(line MATCHES "^CREATE TABLE")
      message(FATAL_ERROR "make-schema-columns.cmake: ${name}: CREATE TABLE not in the expected form: ${line}")
    endif()
  endforeach()
  if(table)
    message(FATAL_ERROR "make-schema-columns.cmake: ${name}: table ${table} is not closed")
  endif()
endforeach()

list(JOIN sources " and " from)
set(text "// Written by data/tools/make-schema-columns.cmake from ${from}; not to be edited.\n")
string(APPEND text "#pragma once\n\n")
string(APPEND text "// A table the project scripts create, with its columns in table order,\n")
string(APPEND text "// separated by one blank, and a letter per column for what it holds\n")
string(APPEND text "// (w whole numbers, f other numbers, t text, o anything else).\n")
string(APPEND text "struct vxSchemaTable\n{\n    const char *name;\n    const char *columns;\n    const char *kinds;\n};\n\n")
string(APPEND text "inline constexpr vxSchemaTable vxSchemaTables[] = {\n${rows}};\n")

file(WRITE "${OUT}" "${text}")
