#!/bin/sh
# topicgen --html opened in a real browser (headless chromium): every link
# of every page is followed, in the browser, and must land on a section of
# an existing passage; a reference to a file that was not given is no link.
# A screenshot of one passage is left beside the pages for a person to look
# at. Skipped (status 77) without chromium.
#   html_browser_test.sh TOOL_DIR SOURCE_DIR WORK_DIR
set -u
bin=$1 src=$2 work=$3
browser=$(command -v chromium || command -v chromium-browser) || { echo "skipped: no chromium"; exit 77; }
rm -rf "$work" && mkdir -p "$work/site" || exit 1
cd "$work" || exit 1
cp "$src/tests/golden/topicgen/html_pages_with_links_between_them/in/"*.hlp . || exit 1
"$bin/topicgen" --batch "$src/examples/help.hsc" order.hlp >/dev/null || exit 1
"$bin/topicgen" --html=site order.hlp shop.hlp common.hlp || exit 1

flags="--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --allow-file-access-from-files"
[ "$(id -u)" = 0 ] && flags="$flags --no-sandbox"
run() {  # run PROFILE ARGS...: one browser run with a fresh profile
  profile=$work/profile-$1; shift
  rm -rf "$profile"
  # shellcheck disable=SC2086
  timeout 60 "$browser" $flags --user-data-dir="$profile" "$@" 2>/dev/null
}

# The harness loads each page, and each link's address in a frame of its
# own, as a click would, and looks for the section the address names.
cat >site/follow.html <<'HTML'
<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body><pre id="result">RUNNING</pre>
<script>
function load(url) {
  return new Promise(function (done) {
    var f = document.createElement('iframe');
    f.onload = function () { done(f); };
    f.src = url;
    document.body.appendChild(f);
  });
}
(async function () {
  var lines = [], links = 0, broken = 0, plain = 0;
  for (var page of ['order.html', 'shop.html', 'common.html']) {
    var f = await load(page);
    plain += f.contentDocument.querySelectorAll('.screen .plain').length;
    for (var a of f.contentDocument.querySelectorAll('a[href]')) {
      var url = new URL(a.getAttribute('href'), f.contentWindow.location.href);
      var g = await load(url.href);
      var id = decodeURIComponent(url.hash.slice(1));
      var at = id ? g.contentDocument.getElementById(id) : null;
      var ok = at !== null && at.tagName === 'SECTION';
      links++;
      if (!ok) broken++;
      lines.push((ok ? 'ok ' : 'BROKEN ') + page + ' to ' + a.getAttribute('href'));
    }
  }
  lines.push('links ' + links + ' broken ' + broken + ' plain ' + plain);
  document.getElementById('result').textContent = lines.join('\n');
})();
</script></body></html>
HTML
run follow --virtual-time-budget=20000 --dump-dom "file://$work/site/follow.html" >dom.html
sed -n '/<pre id="result">/,/<\/pre>/p' dom.html | sed 's/<[^>]*>//g' | grep . >result.txt
cat result.txt
status=0
# order.html's own passages, shop to common and back; the help file that
# was not given (stock.hlp, print.hlp) and the missing passage are plain.
grep -qx 'links [1-9][0-9] broken 0 plain 3' result.txt || { echo "FAIL: not every link lands on a passage"; status=1; }
grep -q '^ok order.html to #p-keys$' result.txt || { echo "FAIL: no link within a page"; status=1; }
grep -q '^ok common.html to shop.html#p-index$' result.txt || { echo "FAIL: no link into another page"; status=1; }

run shot --window-size=1000,1100 --hide-scrollbars --screenshot="$work/site/passage.png" "file://$work/site/order.html" >/dev/null
if [ ! -s site/passage.png ]; then echo "FAIL: no screenshot"; status=1; else echo "screenshot: $work/site/passage.png"; fi
rm -rf "$work"/profile-*
exit $status
