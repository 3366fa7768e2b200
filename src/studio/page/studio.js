'use strict';
// The studio page: sends the chosen picture once, then asks for a new preview on every
// change. A newer change aborts the request still running; the server drops it too.

const form = document.getElementById('controls');
const fileInput = form.elements.picture;
const message = document.getElementById('message');
const source = document.getElementById('source');
const preview = document.getElementById('preview');
const border = document.getElementById('border');
const status = document.getElementById('status');
const errorFigure = document.getElementById('error-figure');
const scaling = document.getElementById('scaling');
const downloads = document.getElementById('downloads');
const showAll = document.getElementById('show-all');
const allModes = document.getElementById('all-modes');
const maxUpload = 32 * 1024 * 1024;
const client =
    Array.from(crypto.getRandomValues(new Uint8Array(12)), (b) => b.toString(16).padStart(2, '0'))
        .join('');
const optionNames =
    ['mode', 'scale', 'dither', 'calm', 'brightness', 'contrast', 'saturation', 'gamma', 'border'];

let picture = null;  // {picture, name, width, height} from the server
let running = null;  // AbortController of the preview being computed
let palette = [];

// Timings of the last previews: what the page took from a change to the shown picture.
window.zarnitTimings = [];

function say(text) { message.textContent = text; }

function options() {
    const query = new URLSearchParams();
    for (const name of optionNames)
        query.set(name, form.elements[name].value);
    return query;
}

async function failureText(response) {
    const text = (await response.text()).trim();
    return text || `the server answered ${response.status}`;
}

async function openPicture(file) {
    if (!file)
        return;
    say('');
    if (file.size > maxUpload) {
        say(`${file.name}: larger than the upload limit of ${maxUpload >> 20} MiB`);
        return;
    }
    const response = await fetch(
        '/api/picture?name=' + encodeURIComponent(file.name),
        {method: 'POST', body: file, headers: {'Content-Type': 'application/octet-stream'}});
    if (!response.ok) {
        say(await failureText(response));
        return;
    }
    picture = await response.json();
    if (source.src)
        URL.revokeObjectURL(source.src);
    source.src = URL.createObjectURL(file);
    showAll.disabled = false;
    allModes.replaceChildren();
    update();
}

async function update() {
    if (!picture)
        return;
    const started = performance.now();
    const query = options();
    query.set('picture', picture.picture);
    if (running)
        running.abort();
    const controller = new AbortController();
    running = controller;
    preview.classList.add('busy');
    preview.dataset.state = 'busy';
    status.textContent = 'computing…';
    query.set('client', client);
    let response;
    try {
        response = await fetch('/api/preview?' + query, {signal: controller.signal});
    } catch (e) {
        if (controller.signal.aborted)
            return;
        say('the server cannot be reached: ' + e.message);
        return;
    }
    if (controller.signal.aborted)
        return;
    if (response.status === 409) {
        // The server took an older request of this page for newer (requests can reach it
        // out of order under load) and gave this one up: ask again, as the newest.
        running = null;
        update();
        return;
    }
    if (!response.ok) {
        running = null;
        preview.classList.remove('busy');
        preview.dataset.state = 'failed';
        status.textContent = '';
        say(await failureText(response));
        return;
    }
    const blob = await response.blob();
    if (controller.signal.aborted)
        return;
    running = null;
    const old = preview.src;
    await new Promise((resolve) => {
        preview.onload = resolve;
        preview.onerror = resolve;
        preview.src = URL.createObjectURL(blob);
    });
    if (old)
        URL.revokeObjectURL(old);
    if (running)
        return;  // a newer change is already on its way
    const pageTime = performance.now() - started;
    const serverTime = Number(response.headers.get('X-Server-Time'));
    const serverCpuTime = Number(response.headers.get('X-Server-Cpu-Time'));
    window.zarnitTimings.push({mode: query.get('mode'), pageTime, serverTime, serverCpuTime});
    say('');
    preview.classList.remove('busy');
    query.delete('client');
    preview.dataset.query = query.toString();
    preview.dataset.state = 'ready';
    status.textContent =
        `(${Math.round(serverTime)} ms on the server, ${Math.round(pageTime)} ms in all)`;
    scaling.textContent = `Scaling: ${response.headers.get('X-Scaling')}`;
    errorFigure.textContent = `Error (CIEDE2000 against the scaled source): mean ` +
        `${response.headers.get('X-Mean-Error')}, worst ${response.headers.get('X-Max-Error')}`;
    listDownloads(query);
}

async function listDownloads(query) {
    const response = await fetch('/api/files?' + query);
    if (!response.ok)
        return;
    const files = await response.json();
    if (preview.dataset.query !== query.toString())
        return;
    const labels = {
        fitted: 'Fitted picture',
        preview: 'C64 preview',
        editor: 'Editor file',
        prg: 'Program',
        'plain-prg': 'Program, not crunched',
        d64: 'Disk image',
        show: 'Slideshow program',
        seq: 'PETSCII stream'
    };
    downloads.replaceChildren(...files.map((file) => {
        const item = document.createElement('li');
        if (file.unavailable) {
            item.className = 'unavailable';
            item.textContent = `${labels[file.kind]} (${file.name}): ${file.unavailable}`;
            return item;
        }
        const link = document.createElement('a');
        const fileQuery = new URLSearchParams(query);
        fileQuery.set('kind', file.kind);
        link.href = '/api/file?' + fileQuery;
        link.download = file.name;
        link.dataset.kind = file.kind;
        link.textContent = `${labels[file.kind]}: ${file.name}`;
        item.append(link);
        return item;
    }));
}

async function showAllModes() {
    if (!picture)
        return;
    const query = options();
    query.set('picture', picture.picture);
    allModes.replaceChildren();
    for (const option of form.elements.mode.options) {
        query.set('mode', option.value);
        const figure = document.createElement('figure');
        const caption = document.createElement('figcaption');
        caption.textContent = option.textContent + ': computing…';
        const image = document.createElement('img');
        image.alt = option.textContent;
        figure.append(caption, image);
        allModes.append(figure);
        const response = await fetch('/api/preview?' + query);
        if (!response.ok) {
            caption.textContent = `${option.textContent}: ${await failureText(response)}`;
            continue;
        }
        image.src = URL.createObjectURL(await response.blob());
        caption.textContent =
            `${option.textContent}: mean error ${response.headers.get('X-Mean-Error')}`;
    }
}

// The modes the server offers beyond the page's own list: petscii, when it was given a font.
async function loadModes() {
    const response = await fetch('/api/modes');
    if (!response.ok)
        return;
    const select = form.elements.mode;
    const labels = {petscii: 'PETSCII (the server\'s font)'};
    for (const name of await response.json()) {
        if (![...select.options].some((option) => option.value === name))
            select.append(new Option(labels[name] || name, name));
    }
}

function showBorder() {
    const colour = palette[Number(form.elements.border.value)];
    if (colour)
        border.style.background = colour;
}

async function loadPalette() {
    const response = await fetch('/api/palette');
    palette = await response.json();
    const select = form.elements.border;
    palette.forEach((colour, index) => {
        const option = new Option(`${index} ${colour}`, String(index));
        option.style.background = colour;
        select.append(option);
    });
    select.value = '0';
    showBorder();
}

form.addEventListener('input', (event) => {
    if (event.target === fileInput)
        return;
    const shown = form.querySelector(`output[for="${event.target.name}"]`);
    if (shown)
        shown.textContent = event.target.value;
    if (event.target.name === 'border')
        showBorder();
    update();
});
fileInput.addEventListener('change', () => openPicture(fileInput.files[0]));
document.getElementById('reset').addEventListener('click', () => {
    for (const [name, value] of [
             ['brightness', 0], ['contrast', 1], ['saturation', 1], ['gamma', 1]]) {
        form.elements[name].value = value;
        form.querySelector(`output[for="${name}"]`).textContent = value;
    }
    update();
});
showAll.addEventListener('click', showAllModes);

const drop = document.getElementById('drop');
for (const name of ['dragenter', 'dragover']) {
    drop.addEventListener(name, (event) => {
        event.preventDefault();
        drop.classList.add('over');
    });
}
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    openPicture(event.dataTransfer.files[0]);
});

loadPalette();
loadModes();
