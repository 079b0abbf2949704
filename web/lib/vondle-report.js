// SPDX-License-Identifier: BSD-2-Clause
// The lines of a vondle report, as the page reads them: a line of the
// body is its label, the padding, "= " and the value; a line of the
// relocation listing is its text after the tabs; the warning is a line of
// its own. The one reader of vondle's lines: the Header tool's bytes
// (web/header/header-bytes.js) and the Compare tool's two headers
// (web/compare/header-pair.js) both read them here.
'use strict';

const VondleReport = (() => {
    const BODY = /^(\S.*?) *= (.*)$/;
    const LISTED = /^\t+(\S.*)$/;
    const WARNING = /^WARNING: */;

    // Each line that says something, in order: { line (its number),
    // label, value, kind ('body', 'listed' or 'warning') }. A listed
    // line's label is its text, and it has no value; the warning's label
    // is 'Warning', its text the value.
    function parse(text) {
        const lines = [];
        text.split('\n').forEach((line, n) => {
            const listed = LISTED.exec(line);
            const body = BODY.exec(line);
            if (listed)
                lines.push({ line: n, label: listed[1], value: '', kind: 'listed' });
            else if (body)
                lines.push({ line: n, label: body[1], value: body[2], kind: 'body' });
            else if (WARNING.test(line))
                lines.push({ line: n, label: 'Warning', value: line.replace(WARNING, ''), kind: 'warning' });
        });
        return lines;
    }

    return { parse };
})();
