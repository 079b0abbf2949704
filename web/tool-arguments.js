// SPDX-License-Identifier: BSD-2-Clause
// How the picked files and the typed options become each program's
// arguments, the files it opens and the command line it stands for.
'use strict';

const ToolArguments = (() => {
    // The second word that makes vondle leave out its relocation listing;
    // the program only asks whether a second argument is there.
    const NO_LISTING_WORD = '-X';

    // The options as the shell would pass them: split at runs of blanks
    // and tabs, nothing else changed.
    function optionWords(text) {
        return text.split(/[ \t]+/).filter((word) => word !== '');
    }

    // One word of a command line to paste into a POSIX shell.
    function shellWord(word) {
        if (/^[A-Za-z0-9._\/+=:,@%-]+$/.test(word))
            return word;
        return "'" + word.replace(/'/g, "'\\''") + "'";
    }

    function commandLine(program, args) {
        return [program, ...args].map(shellWord).join(' ');
    }

    // tresk opens both names as typed. Two files of one name (or one file
    // in both slots) go into folders 1 and 2, so both can be opened.
    function compareRun(first, second, optionsText) {
        let firstPath = first.name;
        let secondPath = second.name;
        if (firstPath === secondPath) {
            firstPath = '1/' + firstPath;
            secondPath = '2/' + secondPath;
        }
        const args = [firstPath, secondPath, ...optionWords(optionsText)];
        return {
            program: 'tresk',
            args,
            files: [{ path: firstPath, file: first }, { path: secondPath, file: second }],
            command: commandLine('tresk', args),
        };
    }

    // vondle opens its argument upper-cased with the extension .EXE; the
    // picked file is placed under exactly that name.
    function programName(typed) {
        let name = typed.replace(/[a-z]+/g, (letters) => letters.toUpperCase());
        const dot = name.lastIndexOf('.');
        if (dot >= 0)
            name = name.slice(0, dot);
        return name + '.EXE';
    }

    function headerRun(file, leaveOutListing) {
        const args = leaveOutListing ? [file.name, NO_LISTING_WORD] : [file.name];
        return {
            program: 'vondle',
            args,
            files: [{ path: programName(file.name), file }],
            command: commandLine('vondle', args),
        };
    }

    // tresk's -H value: after white space, a field of at most five
    // characters, an optional sign and hexadecimal digits; null when it
    // gives no value (also for FFFFFFFFh, what -1 gives).
    function originValue(text) {
        let i = 0;
        while (i < text.length && /[\t\n\v\f\r ]/.test(text[i]))
            ++i;
        const field = text.slice(i, i + 5);
        const sign = field[0] === '-' || field[0] === '+' ? field[0] : '';
        const digits = /^[0-9A-Fa-f]*/.exec(field.slice(sign.length))[0];
        if (digits === '')
            return null;
        let value = parseInt(digits, 16) >>> 0;
        if (sign === '-')
            value = (-value) >>> 0;
        return value === 0xFFFFFFFF ? null : value;
    }

    // The origin tresk adds to each index in its rows, for options that
    // let the comparison run: 0 against an executable, else 100h, replaced
    // by the leftmost -H that gives a value.
    function displayOrigin(optionsText, secondIsMz) {
        let origin = secondIsMz ? 0 : 0x100;
        const words = optionWords(optionsText).slice(0, 2);
        for (let place = words.length - 1; place >= 0; --place) {
            const word = words[place];
            if (/^-[Hh]/.test(word)) {
                const value = originValue(word.slice(2));
                if (value !== null)
                    origin = value;
            }
        }
        return origin;
    }

    return { optionWords, commandLine, compareRun, headerRun, programName, displayOrigin };
})();
