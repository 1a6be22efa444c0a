#!/usr/bin/env bash
# Builds the native libraries of the web game for WebAssembly: SDL2, Bullet, Dear ImGui,
# OpenSSL's libcrypto, ICU's common library, libjpeg-turbo and Google Benchmark (for make bench-web),
# from Debian's own source packages, with Debian's emscripten.
# The result is cached (default ~/.cache/plankrunner-web; WEB_DEPS_DIR overrides) and rebuilt
# only when `recipe` below or the emscripten version changes; libjpeg-turbo has its own
# `jpeg_recipe` and marker, so adding or changing it builds only it. Prints the prefix (and only
# that) on standard output.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

bash "$here/install-deps.sh" --web >&2

# Debian's emscripten runs its optimiser on the installed node, which finds acorn only here.
export NODE_PATH=/usr/share/nodejs
jobs="${JOBS:-$(nproc)}"
cache="${WEB_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/plankrunner-web}"
prefix="$cache/prefix"
recipe=4       # raise whenever the build steps below change
jpeg_recipe=1  # the same for libjpeg-turbo's own step
emcc_id="$(emcc --version | head -1 | sha256sum | cut -c1-16)"
key="$recipe-$emcc_id"
jpeg_key="$jpeg_recipe-$emcc_id"
built() { [ -f "$prefix/$1" ] && [ "$(cat "$prefix/$1")" = "$2" ]; }
if built .built "$key" && built .built-jpeg "$jpeg_key"; then
  echo "$prefix"
  exit 0
fi

start=$(date +%s)
if ! built .built "$key"; then rm -rf "$prefix" "$cache/build"; fi
mkdir -p "$prefix/include" "$prefix/lib" "$cache/src" "$cache/apt"

# A private apt folder whose lists hold the source packages of the machine's own archives.
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/sources.list.d"
rm -f "$apt_dir/sources.list.d/"*
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
done
: > "$apt_dir/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" >> "$apt_dir/sources.list"
done
apt_opts=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
  -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache::Archives="$apt_dir/archives" -o APT::Sandbox::User=root)
src_of() { find "$cache/src" -maxdepth 1 -type d -name "$1-*" | head -1; }
apt-get -q "${apt_opts[@]}" update >&2
cd "$cache/src"
for source in libsdl2 bullet imgui openssl icu benchmark libjpeg-turbo; do
  [ -n "$(src_of "$source")" ] && continue
  # A mirror may list a version whose files it no longer holds: try the older ones in turn.
  fetched=no
  for version in $(apt-cache "${apt_opts[@]}" showsrc "$source" | sed -n 's/^Version: //p'); do
    if apt-get -q "${apt_opts[@]}" source "$source=$version" >&2; then fetched=yes; break; fi
  done
  [ "$fetched" = yes ] || { echo "Cannot fetch the source package $source" >&2; exit 1; }
done

if ! built .built "$key"; then
  # SDL2 with its Emscripten backend (WebGL 2, touch, the Gamepad API, WebAudio).
  sdl="$(src_of libsdl2)"
  emcmake cmake -S "$sdl" -B "$cache/build/sdl2" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF >&2
  cmake --build "$cache/build/sdl2" -j "$jobs" >&2
  cmake --install "$cache/build/sdl2" >&2

  # Bullet: only the collision, dynamics and maths libraries the game links.
  bullet="$(src_of bullet)"
  emcmake cmake -S "$bullet" -B "$cache/build/bullet" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF >&2
  cmake --build "$cache/build/bullet" -j "$jobs" --target BulletDynamics BulletCollision LinearMath >&2
  mkdir -p "$prefix/include/bullet"
  (cd "$bullet/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  find "$cache/build/bullet" -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' -o -name 'libLinearMath.a' |
    xargs -I{} cp {} "$prefix/lib/"

  # Dear ImGui: its sources and the SDL2 and OpenGL 3 backends, compiled by the game's build.
  imgui="$(src_of imgui)"
  mkdir -p "$prefix/imgui/backends"
  cp "$imgui"/*.cpp "$imgui"/*.h "$prefix/imgui/"
  cp "$imgui"/backends/imgui_impl_sdl.* "$imgui"/backends/imgui_impl_opengl3.* "$prefix/imgui/backends/"
  cp "$imgui"/backends/imgui_impl_opengl3_loader.h "$prefix/imgui/backends/" 2>/dev/null || true
  cp "$imgui"/misc/cpp/imgui_stdlib.* "$prefix/imgui/"

  # libcrypto alone: PBKDF2, Base64 and random bytes; no assembly, threads or sockets.
  openssl="$(src_of openssl)"
  (cd "$openssl" &&
    CC=emcc AR=emar RANLIB=emranlib ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine \
      no-sock no-tests no-ui-console no-afalgeng no-async no-secure-memory --prefix="$prefix" --libdir=lib >&2 &&
    make -j "$jobs" build_generated libcrypto.a >&2 &&
    cp libcrypto.a "$prefix/lib/" && cp -r include/openssl "$prefix/include/")

  # ICU's common library (case folding of item names), compiled by the game's build with the stub
  # data library: the case rules are built into the code, no data file is needed.
  icu="$(src_of icu)"
  mkdir -p "$prefix/icu"
  cp -r "$icu/source/common" "$prefix/icu/"
  cp "$icu/source/stubdata/stubdata.cpp" "$icu/source/stubdata/stubdata.h" "$prefix/icu/common/"

  # Google Benchmark; its version comes from git, which a source package does not have.
  emcmake cmake -S "$(src_of benchmark)" -B "$cache/build/benchmark" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DGIT_VERSION=0.0.0 -DBENCHMARK_ENABLE_TESTING=OFF \
    -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_CXX_FLAGS=-fwasm-exceptions >&2
  cmake --build "$cache/build/benchmark" -j "$jobs" >&2
  cmake --install "$cache/build/benchmark" >&2

  # The header-only libraries come straight from the installed Debian packages.
  for dir in nlohmann CLI stb spdlog fmt; do cp -r "/usr/include/$dir" "$prefix/include/"; done

  echo "$key" > "$prefix/.built"
fi

# libjpeg-turbo's libjpeg API (customization images), in plain C: no SIMD, no TurboJPEG API. The
# sizes its configure step would measure by running a test program under node are given: that
# run fails with Debian's node and would leave a size of 9.
if ! built .built-jpeg "$jpeg_key"; then
  rm -rf "$cache/build/libjpeg-turbo"
  emcmake cmake -S "$(src_of libjpeg-turbo)" -B "$cache/build/libjpeg-turbo" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DCMAKE_INSTALL_INCLUDEDIR="$prefix/include" \
    -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 >&2
  cmake --build "$cache/build/libjpeg-turbo" -j "$jobs" >&2
  cmake --install "$cache/build/libjpeg-turbo" >&2
  echo "$jpeg_key" > "$prefix/.built-jpeg"
fi
echo "Web libraries built in $(( $(date +%s) - start )) s" >&2
echo "$prefix"
