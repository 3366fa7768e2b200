// Drives zarnit-studio's page in headless Chromium: loads the page, opens a picture, changes
// the mode and the dithering, checks the preview against the command lines, downloads a file
// and tries a bad upload. Prints the preview times of every mode.
//
//   node studio_page_test.mjs --bin BUILD_DIR --picture PICTURE [--screenshot FILE.png]
//
// BUILD_DIR holds zarnit, zarnit-fit, zarnit-view and zarnit-studio. Exits 0 when all
// checks pass.
import {execFileSync, spawn} from 'node:child_process';
import {copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {parseArgs} from 'node:util';

import puppeteer from 'puppeteer-core';

const {values: args} = parseArgs({
  options: {bin: {type: 'string'}, picture: {type: 'string'}, screenshot: {type: 'string'}},
});
const bin = resolve(args.bin);
const work = mkdtempSync(join(tmpdir(), 'zarnit-browser-'));
const downloads = join(work, 'downloads');
mkdirSync(downloads);
const picture = join(work, 'sample.png');
copyFileSync(args.picture, picture);
let failures = 0;
let passes = 0;

function check(condition, what) {
  if (condition) passes += 1;
  if (!condition) {
    failures += 1;
    console.log(`FAILED: ${what}`);
  } else {
    console.log(`ok: ${what}`);
  }
}

// What the three command lines make of the picture: the fitted picture and the preview.
function commandLine(fitOptions, modeOptions) {
  const dir = mkdtempSync(join(work, 'cli-'));
  copyFileSync(picture, join(dir, 'in.png'));
  execFileSync(join(bin, 'zarnit-fit'), [...fitOptions, 'in.png', 'fit.png'], {cwd: dir});
  const out = execFileSync(join(bin, 'zarnit'), [...modeOptions, 'fit.png'], {cwd: dir}).toString();
  const colours = [];
  let frames = 0;
  for (const line of out.split('\n')) {
    const bg = /^bgcolor: (\d+)$/.exec(line);
    if (bg) colours.push(frames++ === 0 ? '-bg' : '-bg2', bg[1]);
  }
  execFileSync(join(bin, 'zarnit-view'), [...modeOptions, ...colours, 'fit.png', 'view.png'],
               {cwd: dir});
  return {fitted: readFileSync(join(dir, 'fit.png')), view: readFileSync(join(dir, 'view.png'))};
}

async function startServer() {
  const server = spawn(join(bin, 'zarnit-studio'), ['--port', '0'],
                       {stdio: ['ignore', 'pipe', 'inherit']});
  const address = await new Promise((resolveAddress, reject) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const found = /serving on (http:\/\/\S+)/.exec(seen);
      if (found) resolveAddress(found[1]);
    });
    server.on('exit', (code) => reject(new Error(`zarnit-studio ended with ${code}`)));
    setTimeout(() => reject(new Error('zarnit-studio printed no address')), 20000);
  });
  return {server, address};
}

// Waits until the preview shows the options asked for, and returns how long that took.
async function waitForPreview(page, wanted) {
  await page.waitForFunction((query) => {
    const preview = document.getElementById('preview');
    if (preview.dataset.state !== 'ready') return false;
    const shown = new URLSearchParams(preview.dataset.query);
    return Object.entries(query).every(([name, value]) => shown.get(name) === value);
  }, {timeout: 30000}, wanted);
}

async function previewBytes(page) {
  const base64 = await page.evaluate(async () => {
    const blob = await (await fetch(document.getElementById('preview').src)).blob();
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

async function waitForDownload(name) {
  for (let i = 0; i < 200; ++i) {
    if (readdirSync(downloads).includes(name)) return readFileSync(join(downloads, name));
    await new Promise((r) => setTimeout(r, 100));
  }
  return null;
}

const {server, address} = await startServer();
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         `--user-data-dir=${join(work, 'profile')}`],
});
try {
  const page = await browser.newPage();
  await page.setViewport({width: 1480, height: 1000});
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  await page.goto(address);
  await page.waitForSelector('select[name=border] option[value="15"]');
  check(true, 'the page loads');

  const input = await page.$('input[type=file]');
  await input.uploadFile(picture);
  await waitForPreview(page, {mode: 'hires'});
  check(true, 'a chosen picture shows its preview');

  await page.select('select[name=mode]', 'multicolor');
  await page.select('select[name=dither]', 'bayer4');
  await waitForPreview(page, {mode: 'multicolor', dither: 'bayer4'});
  const size = await page.$eval('#preview', (img) => [img.naturalWidth, img.naturalHeight]);
  check(size[0] === 320 && size[1] === 200, `the preview is 320 x 200 (${size})`);
  // The sample has the mode's size: by default it is taken as it is, as zarnit-fit does.
  const expected = commandLine(['-mc', '--dither', 'bayer4'], ['-mc']);
  check(expected.view.equals(await previewBytes(page)),
        'the preview equals zarnit-view of zarnit of zarnit-fit');
  const scaling = await page.$eval('#scaling', (e) => e.textContent);
  check(scaling === 'Scaling: as it is (1:1)', `the page says which scaling it applied (${scaling})`);

  // On a window 1200 pixels wide, source and preview side by side at one size, and the
  // pixels of an enlarged picture stay square.
  await page.setViewport({width: 1200, height: 900});
  const boxes = await page.evaluate(() => ['source', 'preview'].map((id) => {
    const box = document.getElementById(id).getBoundingClientRect();
    return {left: box.left, right: box.right, top: box.top, width: box.width, height: box.height,
            rendering: getComputedStyle(document.getElementById(id)).imageRendering};
  }));
  const [sourceBox, previewBox] = boxes;
  check(sourceBox.right <= previewBox.left && Math.abs(sourceBox.top - previewBox.top) < 1 &&
            Math.abs(sourceBox.width - previewBox.width) < 1 &&
            Math.abs(sourceBox.height - previewBox.height) < 1 && sourceBox.width >= 320,
        `source and preview side by side at one size at 1200 pixels (${JSON.stringify(boxes)})`);
  check(boxes.every((box) => box.rendering === 'pixelated'), 'enlarged pixels stay square');
  await page.setViewport({width: 1480, height: 1000});

  if (args.screenshot) await page.screenshot({path: args.screenshot});

  await page.waitForSelector('a[download][data-kind=fitted]');
  const name = await page.$eval('a[download][data-kind=fitted]', (a) => a.download);
  check(name === 'sample-multicolor.png', `the fitted picture downloads as ${name}`);
  await page.click('a[download][data-kind=fitted]');
  const downloaded = await waitForDownload(name);
  check(downloaded !== null && downloaded.equals(expected.fitted),
        'the downloaded fitted picture equals zarnit-fit\'s');

  // Preview times of every mode, from the change in the page to the new preview shown.
  const modes = await page.$$eval('select[name=mode] option', (os) => os.map((o) => o.value));
  const times = [];
  for (const mode of modes) {
    for (let round = 0; round < 3; ++round) {
      await page.evaluate(() => { window.zarnitTimings = []; });
      await page.select('select[name=dither]', round % 2 ? 'floyd-steinberg' : 'bayer4');
      await page.select('select[name=mode]', mode);
      await waitForPreview(page, {mode, dither: round % 2 ? 'floyd-steinberg' : 'bayer4'});
      const timing = await page.evaluate(() => window.zarnitTimings.at(-1));
      times.push({mode, ...timing});
    }
  }
  for (const mode of modes) {
    const own = times.filter((t) => t.mode === mode);
    const median = (key) => own.map((t) => t[key]).sort((a, b) => a - b)[1];
    console.log(`preview ${mode}: page ${median('pageTime').toFixed(0)} ms, server ` +
                `${median('serverTime').toFixed(0)} ms (${median('serverCpuTime').toFixed(0)} ms ` +
                `of processor time), median of 3`);
  }

  const notes = join(work, 'notes.txt');
  writeFileSync(notes, 'not a picture\n');
  await input.uploadFile(notes);
  await page.waitForFunction(() => document.querySelector('[role=alert]').textContent !== '',
                             {timeout: 20000});
  const alert = await page.$eval('[role=alert]', (e) => e.textContent);
  check(alert === 'notes.txt: not a PNG, JPEG, GIF or BMP picture',
        `a bad upload shows its message (${alert})`);
  const still = await fetch(address);
  check(still.ok, 'the server keeps serving');
} catch (e) {
  failures += 1;
  console.log(`FAILED: ${e.stack}`);
} finally {
  await browser.close();
  server.kill('SIGTERM');
  rmSync(work, {recursive: true, force: true});
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
