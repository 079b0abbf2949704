# SPDX-License-Identifier: BSD-2-Clause
"""The files the page's tests give it, made here from a few bytes, and
what the programs make of them read here from those bytes, imported as
`fixtures` by every test of the page (and by the web benchmarks):

  - the MZ header's words: header() packs them, word_at() reads one as
    the programs do, skipped() is what tresk skips, relocated_words() the
    words a relocation table names; headers of a few kinds that both
    tools' tests read (gap_program(), packed_program(), cut_header());
  - bytes and files: pattern(), sample(), write() into WORK/files;
    planted_pair() two sparse files a few bytes apart; zero_pair() two of
    zeros;
  - programs of a relocation table and their load image: program(),
    loaded(), load_image(), memory_image(); a load image assembled by nasm
    from a few lines (assembled());
  - the page's set of files (page_files()), a name for each;
  - real DOS programs (real_programs()): FreeDOS's COMMAND.COM and
    KERNEL.SYS from its boot floppy, Debian's LOADLIN.EXE;
  - a pair as tresk compares it (Pair): its blocks of differing bytes,
    its report's rows and lines, what each differing byte is, what the
    byte view's status and screen and the report's marks are to say,
    from the files' bytes and the native tresk's report;
  - tresk's rows read from its report (report_rows()).

WORK and NATIVE are set by page_driver.configure().
"""
import array
import gzip
import os
import re
import shutil
import struct
import subprocess

TREE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SAMPLES = os.path.join(TREE, 'samples')
# The FreeDOS boot floppy, as tests/stages/70-dos.sh finds it; Debian's
# package loadlin.
FREEDOS_IMG = os.environ.get('DRAVELIN_FREEDOS_IMG') or os.path.join(TREE, '..', 'shared', 'freedos', 'FDBOOT.IMG')
LOADLIN = '/usr/lib/loadlin/loadlin.exe.gz'
WORK = NATIVE = None

ROW = 16         # the bytes of a row of the byte views
SHOWN = 16       # the rows on screen
ADDRESSES = 1 << 32


# ---- the MZ header -----------------------------------------------------------

def header(signature=0x5A4D, last_page=0, pages=1, relocations=0, paragraphs=2, min_extra=0,
           max_extra=0xFFFF, ss=0, sp=0, checksum=0, ip=0, cs=0, table=0x1C, overlay=0):
    return struct.pack('<14H', signature, last_page, pages, relocations, paragraphs, min_extra,
                       max_extra, ss, sp, checksum, ip, cs, table, overlay)


def word_at(data, at):
    """The word the programs read at an offset: a byte past the end reads FFh."""
    return struct.unpack('<H', (data[at:at + 2] + b'\xff\xff')[:2])[0]


def skipped(data):
    """The bytes tresk skips at the start of a file: an MZ header's."""
    if data[:2] != b'MZ':
        return 0
    return 16 * word_at(data, 8)


def image_end(data):
    """The compared offset where an MZ file's load image ends, as its page
    count and last page's bytes size it; None for a file that is not MZ."""
    if data[:2] != b'MZ':
        return None
    last, pages = word_at(data, 2), word_at(data, 4)
    return max(0, pages * 512 - (512 - last if last else 0) - skipped(data))


def relocated_words(data):
    """The load image offsets of the words an MZ file's relocation entries
    name, as vondle lists the entries, in order; None for a file that is
    not MZ."""
    if data[:2] != b'MZ':
        return None
    count, table = word_at(data, 6), word_at(data, 24)
    entries = [(word_at(data, table + 4 * n + 2), word_at(data, table + 4 * n)) for n in range(count & 0x7FFF)
               if count < 0x8000]
    return sorted({16 * segment + offset for segment, offset in entries})


def gap_program():
    """A header that sizes a 600-byte file, in a file of 800 bytes: its
    relocation table of three entries at 1Eh, after a word of nothing."""
    return header(pages=2, last_page=600 - 512, paragraphs=4, relocations=3, table=0x1E, cs=1, ip=2, ss=3, sp=4) + \
        b'\0\0' + struct.pack('<6H', 1, 0, 0x10, 1, 0x20, 2) + pattern(800 - 42)


def packed_program():
    """A header of two paragraphs, CS:IP 10h:4 and SS:SP 20h:100h, on a
    load image of 544 bytes."""
    return header(cs=0x10, ip=4, ss=0x20, sp=0x100, pages=2, last_page=0x40) + bytes(32 - 28) + \
        pattern(512 + 0x40 - 32)


def cut_header():
    """An MZ header cut off after its ninth byte."""
    return b'MZ' + bytes([1, 2, 3, 4, 5, 6, 7])


# ---- bytes and files ---------------------------------------------------------

def pattern(length, step=7):
    return bytes((i * step + 3) % 256 for i in range(length))


def sample(name):
    return open(os.path.join(SAMPLES, name), 'rb').read()


def write(name, data):
    path = os.path.join(WORK, 'files', name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)
    return path


def planted_pair(paths, size, places, step):
    """Two sparse files of size bytes, 41h at each of places, the second's
    raised there by step(n) for the nth."""
    for k, path in enumerate(paths):
        with open(path, 'wb') as out:
            out.truncate(size)
            for n, place in enumerate(places):
                out.seek(place)
                out.write(bytes([0x41 + (step(n) if k else 0)]))
    return paths


def zero_pair(size):
    """Two sparse files of size bytes of zeros."""
    paths = [os.path.join(WORK, 'files', name) for name in ('big1.bin', 'big2.bin')]
    for path in paths:
        with open(path, 'wb') as out:
            out.truncate(size)
    return paths


# ---- programs and their load images -----------------------------------------

def program(code, entries):
    """An .EXE of the load image code whose relocation table holds entries,
    each (offset, segment) of a word of it."""
    table = b''.join(struct.pack('<HH', offset, segment) for offset, segment in entries)
    header_size = (28 + len(table) + 15) // 16 * 16
    total = header_size + len(code)
    return header(last_page=total % 512, pages=(total + 511) // 512, relocations=len(entries),
                  paragraphs=header_size // 16, sp=0x100) + table + bytes(header_size - 28 - len(table)) + code


def assembled(name, source, defines=()):
    """The bytes nasm assembles from source (-f bin: the load image alone),
    with each of defines, NAME=VALUE, given as -D; kept under WORK/asm."""
    folder = os.path.join(WORK, 'asm')
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    with open(path + '.asm', 'w') as out:
        out.write(source)
    subprocess.run(['nasm', '-f', 'bin', '-o', path + '.bin', path + '.asm'] + ['-D' + d for d in defines],
                   check=True)
    return open(path + '.bin', 'rb').read()


def loaded(image, words, segment):
    """The load image as a loader leaves it at segment: each word plus it."""
    dump = bytearray(image)
    for word in words:
        struct.pack_into('<H', dump, word, (struct.unpack_from('<H', dump, word)[0] + segment) % 0x10000)
    return bytes(dump)


def load_image(data):
    """An MZ file's load image: from its header's end to the end its pages
    give (the last page holding the bytes its word says, 0 for all 512)."""
    pages, last = word_at(data, 4), word_at(data, 2)
    return data[skipped(data):512 * pages - (512 - last if last else 0)]


def memory_image(data, segment):
    """An MZ file's load image as a loader leaves it at segment."""
    return loaded(load_image(data), relocated_words(data), segment)


# ---- the page's files --------------------------------------------------------

def page_files():
    """The files most checks run: {a short name: its path}."""
    f = {}
    for name in ('PROG.EXE', 'PROG2.EXE'):
        f[name] = write(name, sample(name))
    body = pattern(3000)
    f['same1'] = write('same1.bin', body)
    f['same2'] = write('same2.bin', body)
    f['old'] = write('old.com', b'HELLO, WORLD\r\n')
    f['new'] = write('new.com', b'HELLO, WORLE\r\n!')
    changed = bytearray(body)
    for at, delta in ((5, 1), (6, 1), (900, -40), (901, 200), (2999, -3)):
        changed[at] = (changed[at] + delta) % 256
    f['changed'] = write('changed.bin', bytes(changed))
    f['longer'] = write('longer.bin', body + b'tail bytes')
    f['empty'] = write('empty.bin', b'')
    f['notexe'] = write('notexe.bin', b'ZM' + bytes(40))
    f['cut'] = write('cut.exe', cut_header())
    # 7FFFh entries from 1Ch: the table runs far past the end of the file.
    f['many'] = write('many.exe', header(relocations=0x7FFF, pages=1, last_page=100) + pattern(72))
    f['negative'] = write('neg.exe', header(relocations=0x8000) + bytes(40))
    f['packed'] = write('packed.exe', packed_program())
    # The header sizes a 600-byte file; this one has 200 bytes more.
    f['appended'] = write('Appended.Bin', gap_program())
    # And this one is 1000 bytes short of what the header says.
    f['short'] = write('short.exe', header(pages=4, last_page=0, paragraphs=2, ip=0x30) + pattern(2048 - 1000 - 28))
    f['cafe'] = write('café.exe', sample('PROG.EXE'))
    # Names as a user gives them, shown in the report as typed.
    f['utf1'] = write('prög %s.EXE', sample('PROG.EXE'))
    f['utf2'] = write('ünï.exe', sample('PROG2.EXE'))
    f['euro'] = write('prix€.exe', sample('PROG.EXE'))
    # Two files of one name in two folders: each is to be read, not the
    # first twice.
    f['twin1'] = write('a/twin.exe', sample('PROG.EXE'))
    f['twin2'] = write('b/twin.exe', sample('PROG2.EXE'))
    f['hidden'] = write('.prog', sample('PROG2.EXE'))
    # A report of over 100,000 rows: every pair differs, by +1 and -1 in turn.
    rows = 100001
    f['wide1'] = write('wide1.bin', bytes(range(0, 256, 2)) * (rows // 128 + 1))
    f['wide2'] = write('wide2.bin', bytes((b + (1 if i % 2 == 0 else -1)) % 256
                                          for i, b in enumerate(open(f['wide1'], 'rb').read())))
    return f


# ---- real programs -----------------------------------------------------------

def real_programs():
    """FreeDOS's COMMAND.COM (MZ, with bytes past its load image) and
    KERNEL.SYS (not MZ), read from the boot floppy with mtools, and
    LOADLIN.EXE (MZ, no relocation entries), decompressed, in WORK/files/real:
    ({name: path}, [what is not here, for each that is missing])."""
    folder = os.path.join(WORK, 'files', 'real')
    os.makedirs(folder, exist_ok=True)
    found, missing = {}, []
    if not shutil.which('mcopy'):
        missing.append('mcopy (Debian: mtools) for COMMAND.COM and KERNEL.SYS')
    elif not os.path.exists(FREEDOS_IMG):
        missing.append('the FreeDOS boot floppy at %s (set DRAVELIN_FREEDOS_IMG)' % FREEDOS_IMG)
    else:
        for name in ('COMMAND.COM', 'KERNEL.SYS'):
            found[name] = os.path.join(folder, name)
            subprocess.run(['mcopy', '-o', '-n', '-i', FREEDOS_IMG, '::' + name, found[name]], check=True)
    if os.path.exists(LOADLIN):
        with gzip.open(LOADLIN) as packed:
            found['LOADLIN.EXE'] = write('real/LOADLIN.EXE', packed.read())
    else:
        missing.append('%s (Debian: loadlin)' % LOADLIN)
    return found, missing


def memory_image(data, segment):
    """An MZ program's load image as DOS leaves it loaded at segment."""
    start, end = skipped(data), skipped(data) + image_end(data)
    return loaded(data[start:end], relocated_words(data), segment)


def instruction_changed(data):
    """An MZ program with the second byte of the instruction at its entry
    point made another."""
    cs, ip = word_at(data, 22), word_at(data, 20)
    changed = bytearray(data)
    changed[skipped(data) + 16 * cs + ip + 1] ^= 1
    return bytes(changed)


# ---- tresk's report ----------------------------------------------------------

ROW_LINE = re.compile(rb'^ *([0-9A-F]+)h    ([0-9A-F]{2})h    ([0-9A-F]{2})h$')


def report_rows(output):
    """tresk's rows: (line, address, File1's byte, File2's byte) each."""
    lines = output.split(b'\n')
    rows = []
    if b'-------  -----  -----' in lines:
        for n in range(lines.index(b'-------  -----  -----') + 1, len(lines)):
            m = ROW_LINE.match(lines[n])
            if not m:
                break
            rows.append((n, int(m.group(1), 16), int(m.group(2), 16), int(m.group(3), 16)))
    return rows


# ---- a pair as tresk compares it ---------------------------------------------

def character(byte):
    return chr(byte) if 0x20 <= byte < 0x7F else '.'


def count_text(count, one, many):
    return '{:,} {}'.format(count, one if count == 1 else many)


class Pair:
    """A pair of files as tresk compares them, from their bytes alone, and
    what the Compare tool's byte view is to show of them."""

    def __init__(self, paths, options, origin):
        self.paths, self.options, self.origin = paths, options, origin
        self.data = [open(p, 'rb').read() for p in paths]
        self.starts = [skipped(d) for d in self.data]
        self.counts = [max(0, len(d) - s) for d, s in zip(self.data, self.starts)]
        self.compared = min(self.counts)
        self.length = max(self.counts)
        self.row_count = -(-self.length // ROW)
        self.last_top = max(0, self.row_count - SHOWN)
        report = subprocess.run([os.path.join(NATIVE, 'tresk')] + paths + options.split(),
                                stdout=subprocess.PIPE).stdout
        self.report = report
        self.line_starts = None
        self.rows = [(line, address, (address - origin) % ADDRESSES) for line, address, _, _ in report_rows(report)]
        self.blocks = self.find_blocks()
        self.words = [relocated_words(d) for d in self.data]
        self.image_ends = [image_end(d) for d in self.data]

    def byte(self, n, offset):
        return self.data[n][self.starts[n] + offset] if offset < self.counts[n] else None

    def find_blocks(self):
        """(start, end, tail) of each run of bytes that all differ, and of
        the longer file's tail."""
        blocks = []
        for at in range(self.compared):
            if self.byte(0, at) == self.byte(1, at):
                continue
            if blocks and blocks[-1][1] == at:
                blocks[-1] = (blocks[-1][0], at + 1, False)
            else:
                blocks.append((at, at + 1, False))
        if self.length > self.compared:
            blocks.append((self.compared, self.length, True))
        return blocks

    def case(self):
        return {'program': 'tresk', 'files': self.paths, 'options': self.options, 'origin': self.origin}

    def address(self, offset):
        return '%08Xh' % ((self.origin + offset) % ADDRESSES)

    def place(self, offset):
        """An address with the load-image offset beside it, where an MZ
        file's load image is numbered apart from the report."""
        apart = self.origin != 0 and any(data[:2] == b'MZ' for data in self.data)
        return self.address(offset) + (' (load-image offset %08Xh)' % offset if apart else '')

    def block_at(self, offset):
        return next((n for n, (start, end, _) in enumerate(self.blocks) if start <= offset < end), None)

    def past_images(self, offset):
        """The files (0, 1) past whose load image a compared offset lies, of
        those with a byte there."""
        return [n for n in range(2) if self.image_ends[n] is not None and self.image_ends[n] <= offset < self.counts[n]]

    def past_length(self, n):
        return 0 if self.image_ends[n] is None else max(0, self.counts[n] - self.image_ends[n])

    def past_text(self, n):
        return 'past File%d\'s load image (not loaded by DOS)' % (n + 1)

    def status(self, offset):
        """What the status line is to say with the cursor at offset."""
        sides = []
        for n in range(2):
            byte = self.byte(n, offset)
            if byte is not None:
                sides.append('File%d %02Xh' % (n + 1, byte))
            else:
                ends = 'it has no compared bytes' if self.counts[n] == 0 else \
                    'it ends at ' + self.address(self.counts[n] - 1)
                sides.append('File%d has none (%s)' % (n + 1, ends))
        n = self.block_at(offset)
        if n is None:
            block = 'no difference here'
        else:
            start, end, tail = self.blocks[n]
            block = 'block {:,} of {:,} at {}-{}, {}'.format(n + 1, len(self.blocks), self.address(start),
                                                             self.address(end - 1), count_text(end - start, 'byte', 'bytes'))
            if tail and not self.past_images(start):
                longer = 1 if self.counts[0] > self.counts[1] else 2
                block += ', File%d\'s tail, past the end of File%d' % (longer, 3 - longer)
        differs = None not in (self.byte(0, offset), self.byte(1, offset)) and \
            self.byte(0, offset) != self.byte(1, offset)
        told = differs or self.past_images(offset)
        return '%s: %s, %s; %s%s.' % (self.place(offset), sides[0], sides[1], block,
                                      self.kind_text(offset) if told else '')

    def kind(self, offset):
        """What a differing byte is, by the tables there are: ('code',),
        ('one-file', n, word) for a word only File n's table names, or
        ('relocated', word)."""
        holding = [next((w for w in words if w <= offset < w + 2), None) if words is not None else None
                   for words in self.words]
        if holding == [None, None]:
            return ('code',)
        if None in holding and None not in self.words:
            n = 1 if holding[0] is not None else 2
            return ('one-file', n, holding[n - 1])
        return ('relocated', holding[0] if holding[0] is not None else holding[1])

    def kind_text(self, offset):
        """What the status says of a differing byte: the relocated word that
        holds it, as the tables there are list it, code or data, or past a
        load image."""
        if self.past_images(offset):
            return ''.join('; %s, its last %s from %s' % (self.past_text(n), count_text(self.past_length(n), 'byte', 'bytes'),
                                                         self.address(self.counts[n] - self.past_length(n)))
                           for n in self.past_images(offset))
        kind = self.kind(offset)
        if kind[0] == 'code':
            return '; code or data'
        if kind[0] == 'one-file':
            return '; a word relocated in File%d only, at %s' % (kind[1], self.address(kind[2]))
        word = kind[1]
        values = [word_at(self.data[n], self.starts[n] + word) for n in range(2)]
        return '; a relocated segment word at %s: File1 %04Xh, File2 %04Xh, %04Xh more' % (
            self.address(word), values[0], values[1], (values[1] - values[0]) % 0x10000)

    def mark(self, offset):
        """What the report's mark beside the row of offset is to say."""
        if self.past_images(offset):
            return 'not loaded'
        kind = self.kind(offset)
        return 'File%d only' % kind[1] if kind[0] == 'one-file' else 'code/data' if kind[0] == 'code' else 'relocated'

    def line_text(self, n):
        """Line n of tresk's report (from 0), as the page shows its text."""
        if self.line_starts is None:
            self.line_starts = array.array('Q', [0])
            at = self.report.find(b'\n')
            while at >= 0:
                self.line_starts.append(at + 1)
                at = self.report.find(b'\n', at + 1)
        end = self.line_starts[n + 1] - 1 if n + 1 < len(self.line_starts) else len(self.report)
        return self.report[self.line_starts[n]:end].decode('utf-8', 'replace')

    def first_status(self):
        if self.length == 0:
            return 'No bytes are compared.'
        if not self.blocks:
            return 'No byte differs.'
        if all(self.past_images(start) for start, _, _ in self.blocks):
            return 'No loaded byte differs; %s %s: Next difference goes to the first.' % (
                count_text(len(self.blocks), 'block differs', 'blocks differ'),
                ' and '.join(self.past_text(n) for n in range(2) if self.past_length(n)))
        return '%s (%s of the report): Next difference goes to the first.' % (
            count_text(len(self.blocks), 'block differs', 'blocks differ'), count_text(len(self.rows), 'row', 'rows'))

    def lines_of(self, n):
        """The report's lines that block n lights: the rows inside it, or
        the row that lists its difference."""
        start, end, _ = self.blocks[n]
        inside = [line for line, _, offset in self.rows if start <= offset < end]
        if inside:
            return '%d-%d' % (inside[0], inside[-1])
        covering = [line for line, _, offset in self.rows if offset <= start]
        return '%d-%d' % (covering[-1], covering[-1]) if covering else None

    def row_covering(self, offset):
        rows = [n for n, (_, _, at) in enumerate(self.rows) if at <= offset]
        return rows[-1] if rows else -1

    def screen(self, top, current=-1, cursor=-1):
        """Both sides' rows from row top on, as a person is to see them."""
        sides = []
        for n in range(2):
            rows = []
            for r in range(top, min(top + SHOWN, self.row_count)):
                cells, glyphs = [], []
                for at in range(ROW * r, min(ROW * r + ROW, self.counts[n])):
                    byte, other = self.byte(n, at), self.byte(1 - n, at)
                    look = {'marked': other is not None and byte != other,
                            'tail': at >= self.compared and self.counts[n] > self.compared,
                            'current': at == current, 'cursor': at == cursor, 'selected': False}
                    cells.append(dict(look, text='%02X' % byte, name=None, title=''))
                    glyphs.append(dict(look, text=character(byte)))
                shorter = self.counts[n] < self.length
                ends = [] if not shorter or r != self.counts[n] // ROW else \
                    ['File%d has no compared bytes' % (n + 1) if self.counts[n] == 0 else
                     'File%d ends at %s' % (n + 1, self.address(self.counts[n] - 1))]
                rows.append({
                    'address': [self.address(ROW * r)],
                    'cells': cells,
                    'characters': '|%s|' % ''.join(g['text'] for g in glyphs) if glyphs else '',
                    'glyphs': glyphs,
                    'end': ends,
                })
            sides.append(rows)
        return sides
