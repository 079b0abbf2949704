// SPDX-License-Identifier: BSD-2-Clause
// How the picked files and the typed options become each program's
// arguments, the files it opens and the command line it stands for.
/* global ProgramRules */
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
        if (/^[A-Za-z0-9._/+=:,@%-]+$/.test(word))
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
        const options = optionWords(optionsText);
        const args = [firstPath, secondPath, ...options];
        return {
            program: 'tresk',
            args,
            options,
            files: [{ path: firstPath, file: first }, { path: secondPath, file: second }],
            command: commandLine('tresk', args),
        };
    }

    // vondle opens the name it is given by its own name rule; the picked
    // file is placed under exactly the name that rule gives.
    function headerRun(file, leaveOutListing) {
        const args = leaveOutListing ? [file.name, NO_LISTING_WORD] : [file.name];
        return {
            program: 'vondle',
            args,
            files: [{ path: ProgramRules.programName(file.name), file }],
            command: commandLine('vondle', args),
        };
    }

    return { optionWords, commandLine, compareRun, headerRun };
})();
