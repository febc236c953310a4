# Writes tld-subs.txt: the second-level labels under which names are
# registered one level deeper ("co" for example.co.uk, "com" for
# example.com.au), one per line, as vxUrl::domain reads them.
#
#   cmake -DPSL=<public_suffix_list.dat> -DOUT=<tld-subs.txt> -P make-tld-subs.cmake
#
# Source: the ICANN section of the public suffix list (Debian package
# "publicsuffix"), rules of exactly two labels whose top label is in our TLD
# table. vxUrl::domain matches a label under every top-level domain, so:
# - .aero and .museum are left out: their second levels are ordinary words
#   (airline, science, history...) that would split .com sites of that name;
# - wildcard and exception rules cannot be expressed as a label and are left out;
# - labels outside ASCII are left out (hosts reach us in ASCII only).
# Without the list (PSL empty or missing) a short list of the common labels
# is written instead.

cmake_minimum_required(VERSION 3.25)

if(NOT OUT)
  message(FATAL_ERROR "make-tld-subs.cmake: OUT is not set")
endif()

# The top-level labels of the TLD table (lib/toolkit/vxtld.cpp) that count.
set(tlds
  ac ad ae af ag ai al am an ao aq ar as at au aw az ba bb bd be bf bg bh bi bj bm bn bo br bs bt bv bw
  by bz ca cc cd cf cg ch ci ck cl cm cn co cr cs cu cv cx cy cz de dj dk dm do dz ec ee eg eh er es et
  fi fj fk fm fo fr ga gd ge gf gg gh gi gl gm gn gp gq gr gs gt gu gw gy hk hm hn hr ht hu id ie il im
  in io iq ir is it je jm jo jp ke kg kh ki km kn kp kr kw ky kz la lb lc li lk lr ls lt lu lv ly ma mc
  md mg mh mk ml mm mn mo mp mq mr ms mt mu mv mw mx my mz na nc ne nf ng ni nl no np nr nt nu nz om pa
  pe pf pg ph pk pl pm pn pr ps pt pw py qa re ro ru rw sa sb sc sd se sg sh si sj sk sl sm sn so sr sv
  st sy sz tc td tf tg th tj tk tm tn to tp tr tt tv tw tz ua ug uk um us uy uz va vc ve vg vi vn vu wf
  ws ye yt yu za zm zw com org edu int gov mil net biz coop info name pro)

set(labels)
if(PSL AND EXISTS "${PSL}")
  file(READ "${PSL}" content)
  # Nothing a rule can hold, but CMake lists would trip over them.
  string(REGEX REPLACE "[][;\\\\]" "" content "${content}")
  string(REPLACE "\r" "" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(icann FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "===BEGIN ICANN DOMAINS===")
      set(icann TRUE)
    elseif(line MATCHES "===END ICANN DOMAINS===")
      set(icann FALSE)
    elseif(icann AND line MATCHES "^([a-z0-9][a-z0-9-]*)\\.([a-z]+)([ \t].*)?$")
      set(label "${CMAKE_MATCH_1}")
      if(CMAKE_MATCH_2 IN_LIST tlds)
        list(APPEND labels "${label}")
      endif()
    endif()
  endforeach()
  if(NOT labels)
    message(FATAL_ERROR "make-tld-subs.cmake: no usable rules in ${PSL}")
  endif()
else()
  message(WARNING "Public suffix list not found (${PSL}); tld-subs.txt gets the common labels only. "
    "Install the Debian package publicsuffix or set CORVELLE_PUBLIC_SUFFIX_LIST.")
  set(labels ac co com edu gob gov go gouv int ltd mil ne net nic nom or org plc sch)
endif()

list(REMOVE_DUPLICATES labels)
list(SORT labels)
list(JOIN labels "\n" text)
file(WRITE "${OUT}.tmp" "${text}\n")
file(RENAME "${OUT}.tmp" "${OUT}")
