# SPDX-License-Identifier: BSD-2-Clause
"""What the Compare tool says of real DOS programs, read as a person sees
it (the summary and the status as shown, tests/web/probes/compare-texts.js),
for tests/web/page_test.py. FreeDOS's COMMAND.COM (one relocated word,
25,327 bytes past its load image) and Debian's LOADLIN.EXE (no relocation
entries, 20,166 bytes past its image) (tests/web/fixtures.py's
real_programs()), each against:

  - its memory image at segment 1234h (each relocated word plus 1234h):
    the summary says that segment, with its evidence, where there are
    relocated words, and nothing of a segment where there are none; the
    bytes past the image said with their length; with Hide relocated
    words ticked the status says that no loaded byte differs, and Next
    goes to the bytes past the image, which it names;
  - a copy with one instruction changed, and KERNEL.SYS (not MZ,
    unrelated): no segment said; a byte past the image that is compared
    named as such;
  - and in the map, File1's strip shows the bytes past its image in their
    own colour from where the image ends, read from its pixels.

The expected texts are worked out here from the files' bytes.
"""
import os

import fixtures
import page_driver as page
from fixtures import Pair

SEGMENT = 0x1234
# The map's colour for a strip's bytes past its file's load image
# (web/compare/difference-map.js).
PAST_IMAGE_STRIP = 0xF2BFD2


def state(driver):
    return page.call(driver, 'compare-texts')


def plural(count, one, many):
    return '{:,} {}'.format(count, one if count == 1 else many)


def past_sentences(pair):
    """The summary's sentences of the bytes past each load image (neither
    program's begins with a signature)."""
    return ['%s %s.' % (plural(pair.past_length(n), 'byte', 'bytes'), pair.past_text(n))
            for n in range(2) if pair.past_length(n)]


def words_sentence(pair, loaded_at=None):
    """What the summary says of the relocated words: the load segment of
    File2 at loaded_at, with every word and every other byte as evidence,
    or the words that differ by one value, or none."""
    words = pair.words[0]
    if not words:
        return 'No word is relocated.'
    if loaded_at is not None:
        return 'File2 looks loaded at segment %04Xh: %d of %s by %04Xh; every other byte of the image agrees.' % (
            loaded_at, len(words), plural(len(words), 'relocated word differs', 'relocated words differ'), loaded_at)
    values = [[fixtures.word_at(pair.data[n], pair.starts[n] + word) for n in range(2)] for word in words]
    differences = {(b - a) % 0x10000 for a, b in values if a != b}
    if not differences:
        return 'No relocated word differs.'
    assert len(differences) == 1, 'the words of %s differ by more than one value' % pair.paths
    count = len([1 for a, b in values if a != b])
    return '%s, %sby %04Xh.' % (plural(count, 'relocated word differs', 'relocated words differ'),
                               '' if count == 1 else 'all ', differences.pop())


def expect_summary(driver, pair, want, where):
    seen = page.expect(lambda: state(driver), lambda s: s['summary'] == want,
                       lambda s: where + ': the summary says %r, not %r' % (s['summary'], want))
    return seen is not None


def expect_status(driver, want, where):
    return page.expect(lambda: state(driver), lambda s: s['status'] == want,
                       lambda s: where + ': the status says %r, not %r' % (s['status'], want)) is not None


def check_past_strip(driver, pair, where):
    """File1's strip, its header skipped on the left, is drawn in the past
    image's colour from the image's end to the strip's end, to a pixel."""
    canvas = driver.script("return document.querySelector('#panel-compare .difference-map')")
    ratio, rows = page.call(driver, 'canvas-image', canvas)
    strip = next((runs for runs in rows if any(colour == PAST_IMAGE_STRIP for colour, _, _ in runs)), None)
    if not page.check(strip, where + ': no strip of the map is drawn in the colour of bytes past a load image'):
        return
    # The strip is the runs that touch the past image's; the file's name
    # stands apart on their left.
    k = next(k for k, run in enumerate(strip) if run[0] == PAST_IMAGE_STRIP)
    first = k
    while first > 0 and strip[first][1] - strip[first - 1][2] <= 2:
        first -= 1
    left, right = strip[first][1], strip[-1][2]
    start = -max(pair.starts)
    end = max(pair.counts)
    want = left + (pair.image_ends[0] - start) * (right - left) / (end - start)
    past = strip[k]
    page.check(abs(past[1] - want) <= 2 * ratio and abs(past[2] - (right - ratio)) <= 2 * ratio,
               where + ': the strip past File1\'s load image is drawn from x %d to %d, not from %.0f to its end at %d'
               % (past[1], past[2], want, right))


def check_image(driver, pair, where):
    """Hide relocated words ticked: nothing loaded differs; Next goes to
    the bytes past the image, the one block left."""
    check_past_strip(driver, pair, where)
    words = pair.words[0]
    if not expect_summary(driver, pair, ' '.join([words_sentence(pair, SEGMENT if words else None)] +
                                                 past_sentences(pair)), where):
        return
    page.control(driver, 'Hide relocated words').click()
    try:
        want = 'No loaded byte differs%s; 1 block differs %s: Next difference goes to the first.' % (
            ' but relocated words, hidden' if words else '', pair.past_text(0))
        if not expect_status(driver, want, where + ', Hide relocated words ticked'):
            return
        page.control(driver, 'Next difference').click()
        tail = pair.blocks[-1][0]
        want = pair.status(tail).replace('block %d of %d' % (len(pair.blocks), len(pair.blocks)), 'block 1 of 1')
        expect_status(driver, want, where + ', Next with Hide relocated words ticked')
    finally:
        page.control(driver, 'Hide relocated words').click()


def check_other(driver, pair, where):
    """No segment said; where File1's bytes past its image are compared,
    the first of them named as such."""
    if not expect_summary(driver, pair, ' '.join([words_sentence(pair)] + past_sentences(pair)), where):
        return
    past = pair.image_ends[0]
    if past < pair.compared:
        page.go_to(driver, pair.address(past)[:-1])
        expect_status(driver, pair.status(past), where + ', the first byte past File1\'s load image')


def check_real_programs(driver, url):
    e = driver.engine + ': real programs'
    found, missing = fixtures.real_programs()
    for what in missing:
        print('web: %s: not here: %s' % (e, what))
        page.check(os.environ.get('CI') != 'true', e + ': not here: ' + what)
    page.open_page(driver, url)
    for name in ('COMMAND.COM', 'LOADLIN.EXE'):
        if name not in found:
            continue
        data = open(found[name], 'rb').read()
        stem = os.path.splitext(name)[0]
        image = fixtures.write('real/%s.DMP' % stem, fixtures.memory_image(data, SEGMENT))
        changed = fixtures.write('real/%s2.EXE' % stem, fixtures.instruction_changed(data))
        for other, origin, run in ((image, 0x100, check_image), (changed, 0, check_other),
                                   (found.get('KERNEL.SYS'), 0x100, check_other)):
            if other is None:
                continue
            pair = Pair([found[name], other], '', origin)
            where = '%s, %s against %s' % (e, name, os.path.basename(other))
            if page.run_pair(driver, pair, where) is not None:
                run(driver, pair, where)
