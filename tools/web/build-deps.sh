#!/usr/bin/env bash
# Builds the libraries the browser build links, from Debian's source
# packages, with emscripten: zlib (the pictures are gzip-compressed) and
# libopenmpt (the music). Emscripten's own ports download from the internet,
# which this project never does. Everything lands under the folder given
# (build-web/deps), and a library that is already there is not built again.
#
#   tools/web/build-deps.sh DEPS_DIR
set -euo pipefail
deps=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$deps/prefix
src=$deps/src
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# emcc 3.1.6's JavaScript breaks under node's own fetch (configure runs it).
export NODE_OPTIONS="--no-experimental-fetch"
# Host pkg-config files must not leak into the cross build.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
jobs=$(nproc)

if [ -f "$prefix/lib/libz.a" ] && [ -f "$prefix/lib/libopenmpt.a" ]; then exit 0; fi
mkdir -p "$src" "$prefix"

# A source list private to this build, derived from the machine's own archive
# entry (its first stanza, suite bookworm: the security suite lists versions
# whose files are not served).
fetch_sources() {
  local apt=$deps/apt
  mkdir -p "$apt/parts" "$apt/lists/partial"
  awk 'BEGIN{RS="";ORS="\n\n"} NR==1{sub(/Types: deb/,"Types: deb-src"); sub(/Suites: [^\n]*/,"Suites: bookworm"); print}' \
    /etc/apt/sources.list.d/debian.sources > "$apt/parts/debian-src.sources"
  local opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/parts"
              -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root)
  apt-get "${opts[@]}" -qq update
  (cd "$src" && apt-get "${opts[@]}" -qq source --download-only "$@")
}

# Runs a build step with its output in LOG, shown only when the step fails.
logged() {
  local log=$1; shift
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "web deps: failed, see $log" >&2
    exit 1
  fi
}

# Unpacks the upstream tarball of a source package into src/NAME.
unpack() {
  local name=$1 tarball
  tarball=$(ls "$src"/"$name"_*.orig.tar.* | head -n 1)
  rm -rf "${src:?}/$name"
  mkdir -p "$src/$name"
  tar -xf "$tarball" -C "$src/$name" --strip-components=1
}

if ! ls "$src"/zlib_*.orig.tar.* >/dev/null 2>&1 || ! ls "$src"/libopenmpt_*.orig.tar.* >/dev/null 2>&1; then
  fetch_sources zlib libopenmpt
fi

if [ ! -f "$prefix/lib/libz.a" ]; then
  echo "web deps: zlib"
  unpack zlib
  cd "$src/zlib"
  log=$deps/zlib.log
  logged "$log" emconfigure ./configure --static --prefix="$prefix"
  logged "$log" emmake make -j"$jobs" libz.a
  logged "$log" emmake make install
fi

if [ ! -f "$prefix/lib/libopenmpt.a" ]; then
  echo "web deps: libopenmpt (a few minutes, once)"
  unpack libopenmpt
  # Its config.sub rejects the emscripten triplet: no --host.
  cd "$src/libopenmpt"
  log=$deps/libopenmpt.log
  # C++ exceptions on: the loader reports a bad module by throwing. -O1: the
  # show decodes a few milliseconds of music per frame, and the build is a
  # quarter shorter than at -O2.
  logged "$log" emconfigure ./configure --prefix="$prefix" --disable-shared --enable-static --disable-openmpt123 \
    --disable-examples --disable-tests --disable-doxygen-doc --without-zlib --without-mpg123 \
    --without-ogg --without-vorbis --without-vorbisfile --without-pulseaudio --without-portaudio \
    --without-portaudiocpp --without-sdl2 --without-sndfile --without-flac \
    CXXFLAGS="-O1 -fexceptions" CFLAGS="-O1" LDFLAGS="-fexceptions"
  logged "$log" emmake make -j"$jobs"
  logged "$log" emmake make install
fi
