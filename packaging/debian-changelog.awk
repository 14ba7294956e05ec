# Writes the Debian changelog of the packages from CHANGELOG.md: one entry per released version,
# newest first, its items as the entry's lines (those of a section other than "Added" say which).
#
#   awk -v package=pravik -v maintainer='NAME <MAIL>' [-v output=FILE] -f debian-changelog.awk CHANGELOG.md

BEGIN { if (output == "") output = "/dev/stdout" }

function flush_item(    text, word, n, i, line, words) {
  if (item == "")
    return
  text = item
  gsub(/`/, "", text)
  if (section != "" && section != "Added")
    text = section ": " text
  n = split(text, words, " ")
  line = "  *"
  for (i = 1; i <= n; i++) {
    if (length(line) + 1 + length(words[i]) > 78) {
      print line > output
      line = "   "
    }
    line = line " " words[i]
  }
  print line > output
  item = ""
}

function flush_entry() {
  flush_item()
  if (version == "")
    return
  print "" > output
  print " -- " maintainer "  " date > output
  version = ""
}

# RFC 5322 date of a release day, at noon UTC.
function day_of(iso,    y, m, d, a, yy, mm, weekday) {
  split(iso, a, "-")
  y = a[1] + 0; m = a[2] + 0; d = a[3] + 0
  # Zeller's rule, with January and February counted in the year before.
  yy = m < 3 ? y - 1 : y
  mm = m < 3 ? m + 12 : m
  weekday = (d + int(13 * (mm + 1) / 5) + yy % 100 + int(yy % 100 / 4) + int(int(yy / 100) / 4) + 5 * int(yy / 100)) % 7
  return substr("SatSunMonTueWedThuFri", weekday * 3 + 1, 3) ", " sprintf("%02d", d) " " \
    substr("JanFebMarAprMayJunJulAugSepOctNovDec", (m - 1) * 3 + 1, 3) " " y " 12:00:00 +0000"
}

/^## \[/ {
  flush_entry()
  if ($0 ~ /^## \[Unreleased\]/)
    next
  v = $0
  sub(/^## \[/, "", v)
  sub(/\].*/, "", v)
  d = $0
  sub(/.*\] - /, "", d)
  if (entries++)
    print "" > output
  print package " (" v ") unstable; urgency=medium" > output
  print "" > output
  version = v
  date = day_of(d)
  section = ""
  next
}
/^### / { flush_item(); section = substr($0, 5); next }
version == "" { next }
/^- / { flush_item(); item = substr($0, 3); next }
/^  [^ ]/ && item != "" { line = $0; sub(/^ +/, "", line); item = item " " line; next }
/^$/ { flush_item() }
END { flush_entry() }
