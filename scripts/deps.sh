# Package lists and installer shared by ./run and ./test (sourced, not executed).

MARIVO_BUILD_PACKAGES="cmake g++ make pkg-config qtbase5-dev qtmultimedia5-dev libqt5multimedia5-plugins
  libqt5x11extras5-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libxcb1-dev libxcb-dpms0-dev libxcb-randr0-dev
  fonts-liberation2 gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-pulseaudio gstreamer1.0-alsa
  qtwayland5 liblayershellqtinterface-dev layer-shell-qt"

MARIVO_TEST_PACKAGES="xvfb xauth x11-utils x11-xserver-utils xdotool pulseaudio pulseaudio-utils
  libxrandr-dev libxfixes-dev util-linux acl desktop-file-utils g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 icoutils wine wine64
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev xz-utils
  dpkg-dev lintian file x11-apps man-db
  sway swayidle grim wtype weston libwayland-dev wixl msitools dbus-daemon"

# Added to the build packages when Qt 6 is asked for (--qt 6); the Qt 5 packages stay, as the
# Windows build and its tests need them.
MARIVO_QT6_PACKAGES="qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6opengl6-dev libgl-dev
  qt6-wayland"

# Installs the named Debian packages that are missing, as root or through sudo.
marivo_install()
{
    local missing=()
    local p
    for p in "$@"; do
        if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}
