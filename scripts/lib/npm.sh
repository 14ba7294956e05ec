# Sourced. npm_install_locked installs the npm packages of the working folder's package-lock.json
# with npm ci, again only when the lock file changed. Optional packages are left out: the ones
# locked build native code from downloads outside the npm registry, and no check needs them.
npm_install_locked() {
  local stamp=node_modules/.installed-from
  if [ "$(cat "$stamp" 2>/dev/null)" != "$(sha256sum <package-lock.json)" ]; then
    npm ci --omit=optional --no-audit --no-fund --loglevel=error >/dev/null
    sha256sum <package-lock.json >"$stamp"
  fi
}
