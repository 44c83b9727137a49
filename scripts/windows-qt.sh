# Finds the Qt for Windows (MinGW-w64) that the suite cross-builds Marivo.scr with (sourced by
# ./test). MARIVO_WINDOWS_QT names its tarball or an unpacked folder; by default the tarball in
# ../shared/windows/ beside the clone. A tarball is unpacked once into the user's cache folder,
# keyed by its checksum. Sets windows_qt to the Qt folder, or leaves it empty and sets
# windows_qt_missing to the reason.
marivo_find_windows_qt()
{
    windows_qt=""
    windows_qt_missing=""
    local given=${MARIVO_WINDOWS_QT:-}
    if [ -z "$given" ]; then
        given=$(ls -1 ../shared/windows/qt5*-mingw64*.tar.xz 2>/dev/null | tail -n 1 || true)
        if [ -z "$given" ]; then
            windows_qt_missing="no Qt for MinGW in ../shared/windows/ and MARIVO_WINDOWS_QT is not set"
            return 0
        fi
    fi
    if [ -d "$given" ]; then
        local candidate
        for candidate in "$given" "$given"/qt5-mingw64; do
            if [ -f "$candidate/lib/cmake/Qt5/Qt5Config.cmake" ]; then
                windows_qt=$(cd "$candidate" && pwd)
                return 0
            fi
        done
        windows_qt_missing="$given holds no Qt 5 (no lib/cmake/Qt5/Qt5Config.cmake)"
        return 0
    fi
    if [ ! -f "$given" ]; then
        windows_qt_missing="$given does not exist"
        return 0
    fi
    local sum cache
    sum=$(sha256sum "$given" | cut -c1-16)
    cache="${XDG_CACHE_HOME:-$HOME/.cache}/marivo/windows-qt/$sum"
    if [ ! -f "$cache/.unpacked" ]; then
        echo "Unpacking $given into $cache"
        rm -rf "$cache"
        mkdir -p "$cache"
        if ! tar -xJf "$given" -C "$cache"; then
            windows_qt_missing="cannot unpack $given"
            return 0
        fi
        touch "$cache/.unpacked"
    fi
    local found
    found=$(dirname "$(ls -1 "$cache"/*/lib/cmake/Qt5/Qt5Config.cmake 2>/dev/null | head -n 1 || true)")
    if [ "$found" = "." ]; then
        windows_qt_missing="$given holds no Qt 5 (no */lib/cmake/Qt5/Qt5Config.cmake)"
        return 0
    fi
    windows_qt=$(cd "$found/../../.." && pwd)
}
