#!/bin/sh
# check-symbol-versions.sh BINARY...: fails when a binary needs a glibc
# symbol version newer than 2.17, any C++ runtime or libgcc version, or the
# shared C++ runtime itself, printing each offending reference.
status=0
for binary in "$@"; do
  if ! objdump -T "$binary" > /dev/null; then
    status=1
    continue
  fi
  offending=$(objdump -T "$binary" | awk '
    / \*UND\*/ {
      version = $(NF - 1); gsub(/[()]/, "", version)
      if (version ~ /^(GLIBCXX|CXXABI|GCC)_/) { print version, $NF; next }
      if (version ~ /^GLIBC_/) {
        split(substr(version, 7), part, ".")
        if (part[1] > 2 || (part[1] == 2 && part[2] > 17)) print version, $NF
      }
    }')
  libraries=$(objdump -p "$binary" | awk '$1 == "NEEDED" && $2 ~ /^lib(stdc\+\+|gcc_s)/ { print $2 }')
  if [ -n "$offending$libraries" ]; then
    echo "$binary needs more than glibc 2.17:"
    printf '%s\n' $libraries "$offending" | sed '/^$/d; s/^/  /'
    status=1
  else
    echo "$binary: glibc 2.17 and no shared C++ runtime"
  fi
done
exit $status
