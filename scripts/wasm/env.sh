# Sourced. What Debian's emscripten needs around it: a writable cache (the package's own is frozen
# and read-only), node's modules where Debian installs them, and no fetch in node 20, which makes
# emscripten's glue load the module as a browser would, by a URL that is a file's path here.
# Its tools run on Debian's Python, which they are packaged for, not on whatever python3 comes
# first on PATH: a version manager's shim there costs a fifth of a second at each of the thousands
# of compiler calls that a cold build of the libraries makes.
wasm_env() {
  EM_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/pravik/wasm-emscripten-$(dpkg-query -W -f='${Version}' emscripten)
  export EM_CACHE
  if [ ! -f "$EM_CACHE/.copied" ]; then
    rm -rf "$EM_CACHE"
    mkdir -p "$(dirname "$EM_CACHE")"
    cp -a /usr/share/emscripten/cache "$EM_CACHE"
    touch "$EM_CACHE/.copied"
  fi
  export NODE_PATH=/usr/share/nodejs
  export NODE_OPTIONS=--no-experimental-fetch
  export EMSDK_PYTHON=/usr/bin/python3
}
