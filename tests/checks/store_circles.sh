#!/usr/bin/env bash
# The store reads top down: no unit of src/store (a .h with its .cpp)
# includes, directly or through others, a unit that includes it back. The
# include lines make the graph; tsort finds a circle in it and names its
# units.
set -u
source_dir=${VELMO_SOURCE_DIR:?}
cd "$source_dir/src/store"
edges=$(for file in *.h *.cpp; do
          unit=${file%.*}
          echo "$unit $unit"
          sed -nE 's|^\s*#\s*include\s*"store/([a-z0-9_]+)\.h".*|\1|p' "$file" \
            | while read -r used; do
                [ "$used" = "$unit" ] || echo "$used $unit"
              done
        done)
if ! circles=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null) || [ -n "$circles" ]; then
  echo "the units of src/store include each other in a circle:"
  printf '%s\n' "$circles" | sed -n 's/^tsort: //p'
  exit 1
fi
echo "no circle among the store's units"
