# Installs what building and testing pelm needs, when it is missing (Debian packages).
# Sourced by the other scripts.
need_pkgs=""
command -v cmake >/dev/null 2>&1 || need_pkgs="$need_pkgs cmake"
command -v g++ >/dev/null 2>&1 || need_pkgs="$need_pkgs g++"
command -v make >/dev/null 2>&1 || need_pkgs="$need_pkgs make"
command -v python3 >/dev/null 2>&1 || need_pkgs="$need_pkgs python3"
[ -f /usr/include/gtest/gtest.h ] || need_pkgs="$need_pkgs libgtest-dev"
# The install test renders the manual page with man and groff.
command -v groff >/dev/null 2>&1 || need_pkgs="$need_pkgs groff-base"
command -v man >/dev/null 2>&1 || need_pkgs="$need_pkgs man-db"
command -v pkg-config >/dev/null 2>&1 || need_pkgs="$need_pkgs pkg-config"
[ -f /usr/include/re2/re2.h ] || need_pkgs="$need_pkgs libre2-dev"
[ -f /usr/include/gmime-3.0/gmime/gmime.h ] || need_pkgs="$need_pkgs libgmime-3.0-dev"
if [ -n "$need_pkgs" ]; then
  echo "installing:$need_pkgs"
  sudo_cmd=""
  [ "$(id -u)" = 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq && $sudo_cmd apt-get install -y -qq $need_pkgs
fi
