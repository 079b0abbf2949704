// SPDX-License-Identifier: BSD-2-Clause
// The picture of a tresk report: each file's compared range as a strip to
// scale, its skipped header before it, and one mark for each row of the
// report at the row's place, coloured by what it is where the byte view
// has told (code or data by its difference, a relocated segment word, a
// word relocated in one file only, ...), a pixel's rows of several kinds
// in a band each, the relocated words left out while they are hidden.
// The marks are drawn on a canvas, so a report of 100,000 rows costs no
// more page than one of three. The rows are the whole report's
// (TreskReport.parse of its bytes), however little of it the report's
// view shows.
/* global HexText, SortedSearch */
'use strict';

const DifferenceMap = (() => {
    // Second byte minus first: blue where the second is larger, orange
    // where it is smaller, darker the larger the difference.
    const RAISED = ['#2f7fc1', '#1d64a8', '#0d4a8a', '#062f5f'];
    const LOWERED = ['#b85a14', '#994510', '#7a340a', '#552303'];

    function levelOf(delta) {
        const size = Math.abs(delta);
        return size < 16 ? 0 : size < 64 ? 1 : size < 128 ? 2 : 3;
    }

    // The kinds of rows the map tells apart, in their order from the top
    // of the lane: where a pixel of the map holds rows of several kinds,
    // its mark is cut into one band for each, so that no kind hides
    // another however many rows a pixel holds. A row of code or data is
    // raised or lowered by its difference; the others (RelocatedWords'
    // kinds) have one colour whatever the difference. A kind missing
    // here is drawn as code or data.
    const BANDS = [
        { kind: 'raised', shades: RAISED, legend: 'code or data, File2\'s byte larger (darker for a larger difference)' },
        { kind: 'lowered', shades: LOWERED, legend: 'code or data, File2\'s byte smaller' },
        { kind: 'one-file', shades: ['#00695c'], legend: 'a word relocated in one file only' },
        { kind: 'past-image', shades: ['#ad1457'], legend: 'past a file\'s load image (not loaded by DOS)' },
        { kind: 'relocated', shades: ['#6a1b9a'], legend: 'a relocated segment word' },
    ];
    const BAND_OF = new Map(BANDS.map((band, n) => [band.kind, n]));

    // The band of a row of a kind and a difference.
    function bandOf(kind, delta) {
        if (BAND_OF.has(kind))
            return BAND_OF.get(kind);
        return BAND_OF.get(delta > 0 ? 'raised' : 'lowered');
    }

    // The number of a row's shade in its band, from 0, the lightest.
    function shadeIn(band, delta) {
        return Math.min(BANDS[band].shades.length - 1, levelOf(delta));
    }

    // The legend: each band's colour (its lightest shade) and its words.
    const LEGEND = BANDS.map((band) => ({ colour: band.shades[0], text: band.legend }));

    // A strip's bytes past its file's load image: the past-image marks'
    // colour, light enough for marks over it.
    const PAST_IMAGE_STRIP = '#f2bfd2';

    const LABEL_WIDTH = 52;
    const STRIP_HEIGHT = 18;
    const LANE_HEIGHT = 26;
    const TOP = 6;
    const HEIGHT = TOP + STRIP_HEIGHT + LANE_HEIGHT + STRIP_HEIGHT + 30;

    function create(canvas, tooltip) {
        let picture = null;   // what is drawn, with the geometry of the last drawing
        let pointed = -1;     // the mark the pointer or the arrow keys are on
        let chosen = -1;      // the mark chosen, lit
        let onChoose = () => {};

        // A report's rows (TreskReport.parse), the two files' lengths and
        // tresk's layout of them (ProgramRules.compareLayout) become marks
        // and strips.
        function show(rows, lengths, layout) {
            const sides = [layout.first, layout.second];
            const compared = sides.map((side) => side.count);
            // A header may claim more bytes than the file has; the strip
            // shows the file, all of it skipped then.
            const skipped = sides.map((side, n) => Math.min(side.start, lengths[n]));
            picture = { all: rows, compared, skipped, origin: layout.origin, kindOf: () => 'code', hiding: false,
                past: [0, 0] };
            marked();
            draw();
        }

        // The rows marked: all of them, or those that are no hidden
        // relocated word; each one's place (row k of the comparison is at
        // origin + k, mod 2^32) and kind.
        function marked() {
            const all = picture.all;
            const rows = { line: [], address: [], b1: [], b2: [], kind: [] };
            all.addresses.forEach((address, n) => {
                const kind = picture.kindOf(address);
                if (picture.hiding && kind === 'relocated')
                    return;
                rows.line.push(all.firstLine + n);
                rows.address.push(address);
                rows.b1.push(all.first[n]);
                rows.b2.push(all.second[n]);
                rows.kind.push(kind);
            });
            picture.rows = rows;
            picture.index = Float64Array.from(rows.address, (address) => (address - picture.origin) >>> 0);
            pointed = -1;
            chosen = -1;
            tooltip.hidden = true;
        }

        // What each row is, by its address, whether relocated words are
        // hidden, and how many of each file's compared bytes lie past its
        // load image, as the byte view tells.
        function classify(kindOf, hiding, pastLengths) {
            if (!picture)
                return;
            picture.kindOf = kindOf;
            picture.hiding = hiding;
            picture.past = pastLengths;
            marked();
            draw();
        }

        function geometry() {
            const width = Math.max(200, canvas.clientWidth);
            const headerRoom = Math.max(picture.skipped[0], picture.skipped[1]);
            const start = -headerRoom;
            const end = Math.max(picture.compared[0], picture.compared[1], 1);
            const plotLeft = LABEL_WIDTH;
            const plotWidth = width - LABEL_WIDTH - 8;
            const scale = plotWidth / (end - start);
            return { width, start, end, plotLeft, plotWidth, x: (at) => plotLeft + (at - start) * scale };
        }

        // One mark per row, in the device pixels it covers: for each
        // pixel, the bands of the kinds of its rows, each band in the
        // darkest shade its rows have. Gives each row's mark as
        // "address@x@colour".
        function drawMarks(context, g, laneTop, markWidth, ratio) {
            const rows = picture.rows;
            const columns = Math.ceil(g.width * ratio);
            // A shade's number plus one for each band and pixel, 0 for none.
            const shades = BANDS.map(() => new Uint8Array(columns));
            const marks = new Array(picture.index.length);
            for (let i = 0; i < picture.index.length; ++i) {
                const delta = rows.b2[i] - rows.b1[i];
                const band = bandOf(rows.kind[i], delta);
                const shade = shadeIn(band, delta);
                const x = g.x(picture.index[i]);
                const last = Math.min(columns, Math.ceil((x + markWidth) * ratio));
                for (let column = Math.floor(x * ratio); column < last; ++column)
                    shades[band][column] = Math.max(shades[band][column], shade + 1);
                marks[i] = HexText.number(rows.address[i]) + '@' + x.toFixed(1) + '@' + BANDS[band].shades[shade];
            }
            context.save();
            context.setTransform(1, 0, 0, 1, 0, 0);
            const top = Math.round((laneTop + 2) * ratio);
            const height = Math.round((LANE_HEIGHT - 4) * ratio);
            const present = [];
            for (let column = 0; column < columns; ++column) {
                present.length = 0;
                for (let band = 0; band < BANDS.length; ++band) {
                    if (shades[band][column])
                        present.push(band);
                }
                present.forEach((band, k) => {
                    const from = top + Math.round(k * height / present.length);
                    const to = top + Math.round((k + 1) * height / present.length);
                    context.fillStyle = BANDS[band].shades[shades[band][column] - 1];
                    context.fillRect(column, from, 1, to - from);
                });
            }
            context.restore();
            return marks;
        }

        // The strips and marks are drawn once for each report and width,
        // off screen; choosing a mark then costs one copy of that drawing.
        let base = null;

        function draw() {
            if (!picture)
                return;
            const g = geometry();
            picture.geometry = g;
            const ratio = window.devicePixelRatio || 1;
            base = document.createElement('canvas');
            base.width = Math.round(g.width * ratio);
            base.height = Math.round(HEIGHT * ratio);
            canvas.width = base.width;
            canvas.height = base.height;
            canvas.style.height = HEIGHT + 'px';
            const context = base.getContext('2d');
            context.setTransform(ratio, 0, 0, ratio, 0, 0);
            context.clearRect(0, 0, g.width, HEIGHT);
            context.font = '12px sans-serif';
            context.textBaseline = 'middle';

            const shorter = Math.min(picture.compared[0], picture.compared[1]);
            const stripTops = [TOP, TOP + STRIP_HEIGHT + LANE_HEIGHT];
            const strips = [];
            for (let n = 0; n < 2; ++n) {
                const top = stripTops[n];
                context.fillStyle = '#1a1a1a';
                context.fillText('File' + (n + 1), 4, top + STRIP_HEIGHT / 2);
                // The skipped header, right before the compared range.
                const headerLeft = g.x(-picture.skipped[n]);
                context.fillStyle = '#8c8c8c';
                context.fillRect(headerLeft, top, g.x(0) - headerLeft, STRIP_HEIGHT);
                // The compared range, and past the other file's end its tail.
                const comparedEnd = g.x(picture.compared[n]);
                const sharedEnd = g.x(shorter);
                context.fillStyle = '#d8e4ee';
                if (shorter > 0)
                    context.fillRect(g.x(0), top, Math.max(1, sharedEnd - g.x(0)), STRIP_HEIGHT);
                if (picture.compared[n] > shorter) {
                    context.fillStyle = '#e8c25a';
                    context.fillRect(sharedEnd, top, Math.max(1, comparedEnd - sharedEnd), STRIP_HEIGHT);
                }
                // The bytes past its load image, over the rest: DOS loads none.
                const pastStart = picture.compared[n] - picture.past[n];
                if (picture.past[n] > 0) {
                    context.fillStyle = PAST_IMAGE_STRIP;
                    context.fillRect(g.x(pastStart), top, Math.max(1, comparedEnd - g.x(pastStart)), STRIP_HEIGHT);
                }
                context.strokeStyle = '#1a1a1a';
                context.strokeRect(headerLeft + 0.5, top + 0.5, Math.max(1, comparedEnd - headerLeft - 1), STRIP_HEIGHT - 1);
                strips.push({
                    header: [-picture.skipped[n], 0],
                    compared: [0, picture.compared[n]],
                    tail: picture.compared[n] > shorter ? [shorter, picture.compared[n]] : null,
                    pastImage: picture.past[n] > 0 ? [pastStart, picture.compared[n]] : null,
                });
            }

            const laneTop = TOP + STRIP_HEIGHT;
            const markWidth = Math.max(1, g.plotWidth / (g.end - g.start));
            const marks = drawMarks(context, g, laneTop, markWidth, ratio);
            // The axis: the first compared byte and the end of the longer range.
            const axisTop = TOP + 2 * STRIP_HEIGHT + LANE_HEIGHT + 14;
            context.fillStyle = '#1a1a1a';
            context.textAlign = 'left';
            context.fillText('0', g.x(0) + 2, axisTop);
            context.textAlign = 'right';
            context.fillText(HexText.number(g.end), g.plotLeft + g.plotWidth, axisTop);
            context.textAlign = 'left';

            canvas.dataset.marks = marks.join(' ');
            canvas.dataset.origin = HexText.number(picture.origin);
            canvas.dataset.domain = g.start + ' ' + g.end;
            canvas.dataset.plot = g.plotLeft + ' ' + g.plotWidth;
            canvas.dataset.strips = JSON.stringify(strips);
            canvas.dataset.lane = laneTop + ' ' + LANE_HEIGHT;
            picture.markWidth = markWidth;
            canvas.setAttribute('aria-label', describe());
            paint();
        }

        // The drawing, with a frame around the chosen mark.
        function paint() {
            const context = canvas.getContext('2d');
            context.setTransform(1, 0, 0, 1, 0, 0);
            context.clearRect(0, 0, canvas.width, canvas.height);
            context.drawImage(base, 0, 0);
            if (chosen >= 0) {
                const ratio = window.devicePixelRatio || 1;
                const x = picture.geometry.x(picture.index[chosen]);
                context.setTransform(ratio, 0, 0, ratio, 0, 0);
                context.strokeStyle = '#000';
                context.lineWidth = 2;
                context.strokeRect(x - 3, TOP + STRIP_HEIGHT, picture.markWidth + 6, LANE_HEIGHT);
            }
            canvas.dataset.chosen = chosen >= 0 ? HexText.number(picture.rows.address[chosen]) : '';
        }

        function describe() {
            const count = picture.index.length;
            const [a, b] = picture.compared;
            let text = 'Difference map: ' + count + (count === 1 ? ' row' : ' rows') +
                ' marked; File1 compares ' + a + ' bytes after skipping ' + picture.skipped[0] +
                ', File2 ' + b + ' bytes after skipping ' + picture.skipped[1] + '.';
            if (count > 0)
                text += ' Use the arrow keys to go from mark to mark and Enter to show its row.';
            return text;
        }

        // The mark nearest to x, if it lies within a few pixels.
        function markNear(x) {
            const index = picture.index;
            if (index.length === 0)
                return -1;
            const g = picture.geometry;
            const at = g.start + (x - g.plotLeft) * (g.end - g.start) / g.plotWidth;
            let low = 0;
            let high = index.length - 1;
            while (low < high) {
                const middle = (low + high) >> 1;
                if (index[middle] < at)
                    low = middle + 1;
                else
                    high = middle;
            }
            let best = low;
            if (low > 0 && Math.abs(g.x(index[low - 1]) - x) <= Math.abs(g.x(index[low]) - x))
                best = low - 1;
            return Math.abs(g.x(index[best]) - x) <= 5 ? best : -1;
        }

        // The text of a report line, from the report's view.
        let reportLine = () => '';

        function point(mark) {
            pointed = mark;
            if (mark < 0) {
                tooltip.hidden = true;
                canvas.removeAttribute('title');
                return;
            }
            const text = reportLine(picture.rows.line[mark]);
            tooltip.textContent = text;
            canvas.title = text;
            const x = picture.geometry.x(picture.index[mark]);
            tooltip.style.left = Math.max(0, Math.min(x - 40, canvas.clientWidth - 200)) + 'px';
            tooltip.hidden = false;
            tooltip.dataset.address = HexText.number(picture.rows.address[mark]);
        }

        function choose(mark) {
            chosen = mark;
            paint();
        }

        function offsetX(event) {
            return event.clientX - canvas.getBoundingClientRect().left;
        }

        canvas.addEventListener('mousemove', (event) => {
            if (picture)
                point(markNear(offsetX(event)));
        });
        canvas.addEventListener('mouseleave', () => point(-1));
        canvas.addEventListener('click', (event) => {
            if (!picture)
                return;
            const mark = markNear(offsetX(event));
            if (mark >= 0) {
                point(mark);
                choose(mark);
                onChoose(picture.rows.line[mark]);
            }
        });
        canvas.addEventListener('keydown', (event) => {
            if (!picture || picture.index.length === 0)
                return;
            const last = picture.index.length - 1;
            const from = pointed >= 0 ? pointed : chosen;
            let mark = null;
            if (event.key === 'ArrowRight')
                mark = from < 0 ? 0 : Math.min(last, from + 1);
            else if (event.key === 'ArrowLeft')
                mark = from < 0 ? 0 : Math.max(0, from - 1);
            else if (event.key === 'Home')
                mark = 0;
            else if (event.key === 'End')
                mark = last;
            else if (event.key === 'Enter' || event.key === ' ') {
                if (from >= 0) {
                    choose(from);
                    onChoose(picture.rows.line[from]);
                }
                event.preventDefault();
                return;
            }
            if (mark === null)
                return;
            event.preventDefault();
            point(mark);
        });
        canvas.addEventListener('blur', () => tooltip.hidden = true);
        window.addEventListener('resize', () => {
            if (picture && canvas.clientWidth > 0)
                draw();
        });

        // A line chosen in the report lights its mark, if it is a row.
        function chooseLine(line) {
            if (!picture)
                return;
            const lines = picture.rows.line;
            const at = SortedSearch.lastAtOrBefore(lines, line);
            choose(at >= 0 && lines[at] === line ? at : -1);
        }

        return {
            show,
            classify,
            chooseLine,
            redraw: draw,
            clear: () => { picture = null; tooltip.hidden = true; },
            markCount: () => (picture ? picture.index.length : 0),
            onChoose: (callback) => { onChoose = callback; },
            lineSource: (source) => { reportLine = source; },
        };
    }

    return { create, LEGEND };
})();
