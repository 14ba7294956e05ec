# Sourced. npm_install_locked installs the npm packages of the working folder's package-lock.json
# with npm ci, again only when the lock file changed.
npm_install_locked() {
  local stamp=node_modules/.installed-from
  if [ "$(cat "$stamp" 2>/dev/null)" != "$(sha256sum <package-lock.json)" ]; then
    npm ci --no-audit --no-fund --loglevel=error >/dev/null
    sha256sum <package-lock.json >"$stamp"
  fi
}
