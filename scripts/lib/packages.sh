# Sourced. The Debian packages the project needs, by purpose; scripts/setup.sh installs the lists it
# is given. A package goes on the line of the first purpose that needs it, one line each.

# Configuring and building every target of the default build (the window, the tools, the tests'
# programs, the benchmarks and the manual pages); libssl-dev for the keyed pass mark's HMAC.
packages_build=(
  cmake g++ make pkg-config ninja-build
  libopencv-dev opencv-data libjpeg62-turbo-dev
  libopencv-contrib-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  libboost-dev libsystemd-dev
  libssl-dev
  help2man ccache
)

# Running the window: its platform plugins, Qt's Chinese translations and the Chinese font.
packages_window=(
  qt6-qpa-plugins qt6-translations-l10n
  fonts-wqy-zenhei
)

# Running the tests, beyond what building them needs: what a bare Debian (debootstrap's minbase)
# lacks, the checks, the packages' checks and fresh systems, Slurm, the Kubernetes validator (npm),
# the service's flood benchmark and the release's checks (diffoscope shows what differs).
packages_tests=(
  git ca-certificates procps xz-utils file time curl
  python3 python3-jsonschema
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xauth xdotool
  dpkg-dev fakeroot lintian desktop-file-utils appstream
  debootstrap systemd-container
  slurm-wlm munge
  npm
  diffoscope-minimal
  wrk lua5.1
)

# The candidates' page in headless Chromium; the browser's module, built with Debian's emscripten,
# its glue minified by terser (brotli measures what a server sends of it).
packages_browser=(
  chromium chromium-driver python3-selenium
  emscripten terser
  brotli
)

# The Windows build (Debian's MinGW-w64), the libraries built from Debian's source packages, its
# tests under wine and the setup program, whose pages are shown in a Chinese locale that localedef
# makes from the definitions in locales.
packages_windows=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools nasm dpkg-dev xz-utils
  wine wine64 nsis
  xvfb xauth xdotool xclip imagemagick x11-utils icoutils fonts-wqy-zenhei locales
  googletest qt6-base-dev-tools qt6-translations-l10n
)
