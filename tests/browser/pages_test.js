#!/usr/bin/env node
// Opens the hypertext pages of a real run in headless Chromium and follows them as a reader
// would: a GOSUB to its label, a CALL into an include's page, a diagnostic from the index.
//
//   node pages_test.js --qxref PATH --artefacts DIR
//
// The run's folder and a screenshot of a source page are left in DIR. Exits 77 (skipped)
// when Chromium or playwright-core is not installed; .ci/run installs both.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');

function argument(name) {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error(`${name} is missing`);
  return process.argv[i + 1];
}

function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  return null;
}

// The fixture program run headless with its include followed and --html, in a folder of its
// own under the artefacts.
function runQxref(qxref, artefacts) {
  const work = path.join(artefacts, 'run');
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  for (const f of fs.readdirSync(path.join(__dirname, 'fixture')))
    fs.copyFileSync(path.join(__dirname, 'fixture', f), path.join(work, f));
  // An include long enough for its pages to be parted (too big to keep in git).
  fs.writeFileSync(path.join(work, 'BIG.INC'),
                   Array.from({ length: kBigLines }, (_, i) => `' ${i} ${'filler '.repeat(30)}`).join('\r\n') + '\r\n');
  execFileSync(qxref, ['--headless', '--clock', '2026-01-02 03:04:05',
                       '--keys', '{Enter}{Enter}y{Enter}n{Enter}', '--html', 'pages',
                       '/n=STOCK.BAS'], { cwd: work, stdio: 'inherit' });
  return path.join(work, 'pages');
}

const kBigLines = 12000;

function check(condition, what) {
  if (!condition) throw new Error(`failed: ${what}`);
  console.log(`ok: ${what}`);
}

// The element the URL's fragment names, whether it is inside the window, and its text.
async function target(page) {
  return page.evaluate(() => {
    const el = document.getElementById(location.hash.slice(1));
    if (!el) return null;
    const r = el.getBoundingClientRect();
    // Scrolled to: its top at the window's top (a pixel's rounding either way), or, near the
    // end of a page that cannot scroll further, at least wholly inside the window.
    return { id: el.id, top: r.top,
             inView: r.top >= -2 && r.bottom <= window.innerHeight + 2,
             scrolled: window.scrollY > 0, text: el.textContent, cls: el.className,
             file: decodeURIComponent(location.pathname.split('/').pop()) };
  });
}

async function browse(chromium, executablePath, site, artefacts) {
  const browser = await chromium.launch({ executablePath, headless: true });
  const problems = [];
  try {
    const page = await browser.newPage({ viewport: { width: 900, height: 500 } });
    page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
    page.on('pageerror', (e) => problems.push(String(e)));
    page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
    const index = 'file://' + path.join(site, 'index.html');
    await page.goto(index);
    check((await page.title()).includes('STOCK.BAS'), 'the index names the program');

    // A GOSUB on the main source's page leads to its label's line, scrolled into view.
    await page.click('text=STOCK.BAS >> nth=1');
    await page.waitForURL(/STOCK\.BAS\.html/);
    await page.click('.src > div:has-text("GOSUB ShowTotals") a:has-text("ShowTotals")');
    await page.waitForURL(/#L\d+$/);
    let t = await target(page);
    check(t && t.file === 'STOCK.BAS.html' && /^\d+ShowTotals:/.test(t.text),
          `GOSUB ShowTotals leads to the label's line (${t && t.id}: ${t && t.text})`);
    check(t.inView && t.scrolled, `the label's line is scrolled into view (${JSON.stringify(t)})`);
    await page.screenshot({ path: path.join(artefacts, 'source_page.png') });

    // A CALL leads into the include's page, to the SUB's line.
    await page.click('.src > div:has-text("CALL ReadStock") a:has-text("ReadStock")');
    await page.waitForURL(/STOCKSUB\.INC\.html#L\d+$/);
    t = await target(page);
    check(t && /SUB ReadStock/.test(t.text) && t.inView,
          `CALL ReadStock leads to the include's line (${t && t.id}: ${t && t.text})`);

    // A diagnostic of the index leads to its line, marked, with its message on the page.
    await page.goto(index);
    await page.click('#diagnostics ~ .e a:has-text("STOCK.BAS:") >> nth=0');
    await page.waitForURL(/STOCK\.BAS\.html#L\d+$/);
    t = await target(page);
    check(t && /^d[ewn]$/.test(t.cls) && /no line 1200/.test(t.text) && t.inView,
          `the diagnostic's link shows its line and message (${t && t.text})`);

    // An address of a line that a later part of a parted file holds goes to that part.
    await page.goto('file://' + path.join(site, 'BIG.INC.html') + '#L' + (kBigLines - 10));
    await page.waitForURL(/BIG\.INC\.\d+\.html#L\d+$/);
    t = await target(page);
    check(t && t.id === `L${kBigLines - 10}` && t.inView && t.file !== 'BIG.INC.html',
          `BIG.INC.html#L${kBigLines - 10} is shown in its part (${t && t.file})`);

    // The filter box narrows the index to the names that hold its text.
    await page.goto(index);
    await page.fill('.filter', 'readst');
    const shown = await page.$$eval('.e[data-n]', (all) =>
      all.filter((e) => !e.hidden).map((e) => e.getAttribute('data-n')));
    check(shown.length > 0 && shown.every((n) => n.includes('READST')),
          `the filter keeps only matching entries (${shown.join(', ')})`);
  } finally {
    await browser.close();
  }
  check(problems.length === 0, `no console error (${problems.join('; ')})`);
}

async function main() {
  const qxref = path.resolve(argument('--qxref'));
  const artefacts = path.resolve(argument('--artefacts'));
  fs.mkdirSync(artefacts, { recursive: true });
  const executablePath = chromiumPath();
  let chromium;
  try {
    ({ chromium } = require('playwright-core'));
  } catch (e) {
    chromium = null;
  }
  if (!executablePath || !chromium) {
    console.log('chromium or playwright-core (npm ci in tests/browser) is missing');
    // CI installs both: there a missing one is a failure, not a skip.
    process.exit(process.env.QX_REQUIRE_BROWSER ? 1 : 77);
  }
  const site = runQxref(qxref, artefacts);
  await browse(chromium, executablePath, site, artefacts);
}

main().catch((e) => {
  console.error(e.message || e);
  process.exit(1);
});
