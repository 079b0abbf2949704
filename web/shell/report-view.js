// SPDX-License-Identifier: BSD-2-Clause
// The report as the program wrote it: shown in a fixed-width view as
// UTF-8 text, the form in which the programs write the names the page
// gives them, a part at a time where it is longer than a page lays out;
// its lines found and lit by number; saved (its exact bytes) and copied
// (the text shown).
'use strict';

const ReportView = (() => {
    // A browser lays out a block up to about 33 million pixels high, some
    // 1.7 million lines of the report; a report larger than this is shown
    // a part at a time (Save still gives all of it). A 600 KB load image
    // compared with an unrelated one gives about 15 MB.
    const MAX_SHOWN_BYTES = 32 << 20;

    const REPLACEMENT = 0xFFFD;

    // The length of the UTF-8 sequence at bytes[i] when it is one (no
    // overlong form, no surrogate, nothing past U+10FFFF), otherwise 0.
    function sequenceLength(bytes, i) {
        const lead = bytes[i];
        const count = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 :
            lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (count === 0 || i + count > bytes.length)
            return 0;
        // The second byte's range is narrower after E0, ED, F0 and F4.
        const second = bytes[i + 1];
        const low = lead === 0xE0 ? 0xA0 : lead === 0xF0 ? 0x90 : 0x80;
        const high = lead === 0xED ? 0x9F : lead === 0xF4 ? 0x8F : 0xBF;
        if (second < low || second > high)
            return 0;
        for (let k = 2; k < count; ++k)
            if ((bytes[i + k] & 0xC0) !== 0x80)
                return 0;
        return count;
    }

    const strictDecoder = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

    // The bytes as UTF-8 text; each byte that is not part of a UTF-8
    // sequence becomes one U+FFFD, so no byte turns into a character it
    // is not and none is lost (the browser's own decoder, which is used
    // when every byte is UTF-8, would make one U+FFFD of a cut sequence's
    // bytes). A line feed is always its own byte, so the text has the
    // bytes' lines.
    function byteText(bytes) {
        try {
            return strictDecoder.decode(bytes);
        } catch (error) {
            return replacingText(bytes);
        }
    }

    function replacingText(bytes) {
        const chunk = 8192;
        const units = [];
        let text = '';
        for (let i = 0; i < bytes.length;) {
            const lead = bytes[i];
            if (lead < 0x80) {
                units.push(lead);
                ++i;
            } else {
                const count = sequenceLength(bytes, i);
                if (count === 0) {
                    units.push(REPLACEMENT);
                    ++i;
                } else {
                    let point = lead & (0xFF >> (count + 1));
                    for (let k = 1; k < count; ++k)
                        point = point << 6 | bytes[i + k] & 0x3F;
                    if (point >= 0x10000)
                        units.push(0xD800 + (point - 0x10000 >> 10), 0xDC00 + (point & 0x3FF));
                    else
                        units.push(point);
                    i += count;
                }
            }
            if (units.length >= chunk) {
                text += String.fromCharCode.apply(null, units);
                units.length = 0;
            }
        }
        return text + String.fromCharCode.apply(null, units);
    }

    // Where each line of the text begins.
    function lineStarts(text) {
        let count = 1;
        for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1))
            ++count;
        const starts = new Uint32Array(count);
        let line = 1;
        for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1))
            starts[line++] = i + 1;
        return starts;
    }

    // Where every LINES_A_MARK-th line of the bytes begins, and how many
    // lines there are: the places a part of a long report is shown from.
    const LINES_A_MARK = 4096;

    function lineMarks(bytes) {
        const marks = [0];
        let lines = 0;
        for (let at = bytes.indexOf(0x0A); at >= 0; at = bytes.indexOf(0x0A, at + 1)) {
            ++lines;
            if (lines % LINES_A_MARK === 0)
                marks.push(at + 1);
        }
        const ended = bytes.length === 0 || bytes[bytes.length - 1] === 0x0A;
        return { marks, lineCount: ended ? lines : lines + 1 };
    }

    // pre: the report, which scrolls; marks: the layer over it (the
    // .report-marks beside pre), which shows what each line is (classify),
    // for the lines in view only; the band that lights the chosen lines
    // lies in a layer made here under the text. So the element holds the
    // report's text and nothing else, and lighting a line of a long
    // report costs what lighting one of a short one does: the text is
    // neither restyled nor laid out again.
    // Lines are numbered in the whole report; a report larger than the
    // page lays out is shown a part at a time, the part that holds the
    // line chosen.
    function create(pre, marks) {
        let bytes = new Uint8Array(0);
        let lines = { marks: [0], lineCount: 0 };
        let first = 0;         // the whole report's line that the text shown begins with
        let text = '';
        let starts = new Uint32Array([0]);
        let chosen = -1;
        let chosenLast = -1;   // the last line lit, from chosen on
        let onChoose = () => {};
        let markOf = null;     // (line) => { text, dim } or null, or null for no marks
        let painting = false;
        let layout = null;     // { height, padding } of the text shown, measured once
        const band = document.createElement('div');
        band.className = 'report-band';
        const under = document.createElement('div');
        under.className = 'report-under';
        under.setAttribute('aria-hidden', 'true');
        pre.before(under);

        const shownCount = () => text.endsWith('\n') ? starts.length - 1 : starts.length;

        // The distance from one line to the next as laid out, which the
        // browser rounds from the style's line height (over 100,000 lines
        // the rounding adds up to many lines), and the padding above the
        // first: measured once for each text shown and each size of the
        // window, as the measure lays out the whole text.
        function measured() {
            if (!layout) {
                const style = getComputedStyle(pre);
                const padding = parseFloat(style.paddingTop);
                const vertical = padding + parseFloat(style.paddingBottom);
                const count = shownCount();
                const height = count > 0 && pre.scrollHeight > vertical ? (pre.scrollHeight - vertical) / count :
                    parseFloat(style.lineHeight) || 16;
                layout = { height, padding };
            }
            return layout;
        }
        window.addEventListener('resize', () => { layout = null; });

        // The part of the report from the marked line `from` on, as much
        // of it as a page lays out.
        function showFrom(from) {
            const mark = Math.floor(from / LINES_A_MARK);
            const start = lines.marks[mark];
            let end = bytes.length;
            if (end - start > MAX_SHOWN_BYTES)
                end = bytes.lastIndexOf(0x0A, start + MAX_SHOWN_BYTES - 1) + 1;
            first = mark * LINES_A_MARK;
            text = byteText(bytes.subarray(start, end));
            starts = lineStarts(text);
            pre.textContent = text;
            layout = null;
            paintMarks();
            return end - start;
        }

        // The band over the chosen lines and the marks of the lines in
        // view, each at its line. The report's box is read before the
        // layer is written, so that no write waits for a layout.
        function paintMarks() {
            const { height, padding } = measured();
            const scrolled = pre.scrollTop;
            const viewHeight = pre.clientHeight;
            const viewWidth = pre.clientWidth;
            if (chosen >= 0) {
                band.style.top = padding + (chosen - first) * height - scrolled + 'px';
                band.style.height = (chosenLast - chosen + 1) * height + 'px';
                band.style.width = viewWidth + 'px';
                under.replaceChildren(band);
            }
            const items = [];
            const top = Math.max(0, Math.floor((scrolled - padding) / height));
            const bottom = Math.min(shownCount(), Math.ceil((scrolled + viewHeight - padding) / height) + 1);
            for (let n = top; markOf && n < bottom; ++n) {
                const mark = markOf(first + n);
                if (!mark)
                    continue;
                const item = document.createElement('div');
                item.className = 'report-mark' + (mark.dim ? ' dim' : '');
                item.style.top = padding + n * height - scrolled + 'px';
                item.style.height = height + 'px';
                item.textContent = mark.text;
                items.push(item);
            }
            marks.replaceChildren(...items);
        }

        // What each line is, or null for nothing: a short text at its left,
        // and whether it is dimmed.
        function classify(source) {
            markOf = source;
            pre.classList.toggle('classified', Boolean(source));
            paintMarks();
        }

        pre.addEventListener('scroll', () => {
            if (painting)
                return;
            painting = true;
            requestAnimationFrame(() => {
                painting = false;
                paintMarks();
            });
        });

        function shown(line) {
            return line >= first && line < first + shownCount();
        }

        function lineText(line) {
            if (!shown(line))
                return '';
            const n = line - first;
            const end = n + 1 < starts.length ? starts[n + 1] - 1 : text.length;
            return text.slice(starts[n], end);
        }

        // Shows the report, or as many of its first lines as a page can
        // lay out; says whether that is the whole report.
        function show(reportBytes) {
            bytes = reportBytes;
            lines = lineMarks(bytes);
            markOf = null;
            pre.classList.remove('classified');
            chosen = -1;
            const length = showFrom(0);
            unchoose();
            pre.scrollTop = 0;
            return length === bytes.length;
        }

        // Lights no line.
        function unchoose() {
            chosen = -1;
            band.remove();
            delete pre.dataset.chosenLine;
            delete pre.dataset.chosenLines;
        }

        // Lights the lines from line to last (line alone when last is
        // left out), the part of the report that holds them shown; with
        // scroll, brings the first into the middle of view.
        function choose(line, scroll, last = line) {
            if (line < 0 || line >= lines.lineCount)
                return;
            if (!shown(line)) {
                showFrom(Math.max(0, line - LINES_A_MARK / 2));
                scroll = true;
            }
            // Lines past the part shown are lit as far as it goes.
            chosen = line;
            chosenLast = Math.max(line, Math.min(last, first + shownCount() - 1));
            pre.dataset.chosenLine = String(line);
            pre.dataset.chosenLines = line + '-' + Math.max(line, last);
            const { height, padding } = measured();
            if (scroll)
                pre.scrollTop = Math.max(0, padding + (line - first) * height - (pre.clientHeight - height) / 2);
            paintMarks();
        }

        function lineAtPoint(clientY) {
            const { height, padding } = measured();
            const y = clientY - pre.getBoundingClientRect().top - pre.clientTop + pre.scrollTop - padding;
            return first + Math.floor(y / height);
        }

        pre.addEventListener('click', (event) => {
            if (window.getSelection().toString() !== '')
                return;  // the user is selecting text to copy
            const line = lineAtPoint(event.clientY);
            choose(line, false);
            onChoose(line);
        });
        pre.addEventListener('keydown', (event) => {
            if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp')
                return;
            if (chosen < 0 && event.key === 'ArrowUp')
                return;
            event.preventDefault();
            const line = Math.min(lines.lineCount - 1, Math.max(0, chosen + (event.key === 'ArrowDown' ? 1 : -1)));
            choose(line, true);
            onChoose(line);
        });

        return {
            show,
            classify,
            choose,
            unchoose,
            lineText,
            lineCount: () => lines.lineCount,
            shownLineCount: shownCount,
            text: () => text,
            chosenLine: () => chosen,
            onChoose: (callback) => { onChoose = callback; },
        };
    }

    // The exact bytes, as a text file the browser saves.
    function save(bytes, fileName) {
        const url = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
        const link = document.createElement('a');
        link.href = url;
        link.download = fileName;
        link.hidden = true;
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
    }

    async function copy(text) {
        try {
            await navigator.clipboard.writeText(text);
            return true;
        } catch (error) {
            return false;
        }
    }

    return { create, byteText, save, copy };
})();
