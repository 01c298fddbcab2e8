# Sourced by the scripts in scripts/windows/: the cross build of the Windows program with
# MinGW-w64, against Qt and ICU for Windows made by the recipe in scripts/windows/sdk/ and
# unpacked under build/.

source scripts/windows/sdk/recipe.sh
windows_shared=${EDITOR_WINDOWS_SHARED:-$PWD/../shared/windows}
windows_sdk=$PWD/build/windows-sdk
windows_build=$PWD/build/windows
windows_qt=$windows_sdk/qt-6.4.2-mingw64
windows_icu=$windows_sdk/icu-72.1-mingw64
# ICU's data with only what the program uses (3.9 MB instead of 31 MB), made from the full
# data by scripts/windows/sdk/trim-icu-data; the package ships it and the Windows test
# programs load it, so that the tests prove the program decodes and breaks text with it.
windows_icu_data=$windows_sdk/icu-data-trimmed/icudt72.dll
# The archives of Qt and ICU in use, set by find_windows_sdk.
windows_qt_tarball=
windows_icu_tarball=
# "yes" when an archive made by an older recipe stands in for the recipe's own.
windows_sdk_stand_in=no

# Prints where the archive named $1 is: ../shared/windows/ first (every machine's), then the
# cache outside the clone (where build-qt and build-icu write).
windows_archive_path() {
    local folder
    for folder in "$windows_shared" "$windows_sdk_cache"; do
        [ -f "$folder/$1" ] && echo "$folder/$1" && return 0
    done
    return 1
}

# Sets windows_qt_tarball and windows_icu_tarball to the archives this recipe makes. One that
# is nowhere at hand is built from the recipe (over an hour for Qt on 2 cores), or with
# stand_in=old-archives, never built: the archives ../shared/windows/ held before the recipe
# (qt-6.4.2-mingw64.tar.xz, icu-72.1-mingw64.tar.xz) stand in for it, as ./test runs within
# CI's time.
# Usage: find_windows_sdk build|old-archives
find_windows_sdk() {
    local when_missing=$1 part archive builder path old
    for part in qt icu; do
        if [ $part = qt ]; then
            archive=$windows_qt_archive builder=build-qt old=qt-6.4.2-mingw64.tar.xz
        else
            archive=$windows_icu_archive builder=build-icu old=icu-72.1-mingw64.tar.xz
        fi
        if ! path=$(windows_archive_path "$archive"); then
            if [ "$when_missing" = build ]; then
                echo "No $archive in $windows_shared or $windows_sdk_cache: building it" \
                    "with scripts/windows/sdk/$builder, which takes long ($([ $part = qt ] \
                    && echo 'well over an hour' || echo 'about 15 minutes') on 2 cores)"
                nice -n 10 "scripts/windows/sdk/$builder" || return 1
                path=$windows_sdk_cache/$archive
            elif [ -f "$windows_shared/$old" ]; then
                echo "No $archive at hand: the Windows part runs with $windows_shared/$old," \
                    "made before scripts/windows/sdk/ (./test builds neither Qt nor ICU: too long)"
                path=$windows_shared/$old
                windows_sdk_stand_in=yes
            else
                echo "Neither $archive nor $windows_shared/$old is at hand" >&2
                return 1
            fi
        fi
        printf -v "windows_${part}_tarball" '%s' "$path"
    done
    echo "Qt and ICU for Windows: $windows_qt_tarball, $windows_icu_tarball"
}

# Unpacks the archives find_windows_sdk chose; a stamp records which archive was unpacked in
# full. When Qt or ICU change, the cross build starts afresh, as headers and import libraries
# from an archive keep its old times.
unpack_windows_sdk() {
    local tarball name stamp changed=no
    mkdir -p "$windows_sdk"
    for tarball in "$windows_qt_tarball" "$windows_icu_tarball"; do
        [ -n "$tarball" ] || return 1
        case $tarball in
        */qt-*) name=$windows_qt ;;
        *) name=$windows_icu ;;
        esac
        stamp=$(stat -c '%n %s %Y' "$tarball") || return 1
        [ "$(cat "$name.unpacked" 2>/dev/null)" = "$stamp" ] && continue
        changed=yes
        rm -rf "$name" "$name.unpacked"
        tar xJf "$tarball" -C "$windows_sdk" || return 1
        echo "$stamp" >"$name.unpacked"
    done
    [ $changed = yes ] && rm -rf "$windows_build"
    if [ ! -f "$windows_icu_data" ] || [ "$windows_icu_data" -ot "$windows_icu.unpacked" ] \
        || [ "$windows_icu_data" -ot scripts/windows/sdk/trim-icu-data ]; then
        mkdir -p "$(dirname "$windows_icu_data")"
        scripts/windows/sdk/trim-icu-data "$windows_icu/bin/icudt72.dll" "$windows_icu_data" \
            >/dev/null || { rm -f "$windows_icu_data"; return 1; }
    fi
}

# Configures build/windows; CTest runs its test programs through Wine. -O1 keeps the cross
# build short on small machines.
configure_windows_build() {
    cmake -S . -B "$windows_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DEDITOR_BENCH=OFF \
        -DCMAKE_TOOLCHAIN_FILE="$windows_qt/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DEDITOR_MINGW_ICU_ROOT="$windows_icu" -DEDITOR_MINGW_ICU_DATA="$windows_icu_data" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/scripts/windows/run_under_wine" >/dev/null
}
