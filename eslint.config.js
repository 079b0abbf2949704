// SPDX-License-Identifier: BSD-2-Clause
// How the JavaScript of the page (web/ and its folders), of its benchmark
// (bench/web/) and of its tests (tests/web/) is written: ES2017,
// four-space indents, and
// for the page and the benchmark one module per file, named in kebab
// case. tests/stages/80-web.sh runs it with the tools that `npm ci` of
// tests/web/package-lock.json put into build-web/npm:
//
//   NODE_PATH=build-web/npm/node_modules build-web/npm/node_modules/.bin/eslint
//
// Each script names the other scripts' modules it uses in a /* global */
// comment: the page's scripts share nothing else.
'use strict';

const js = require('@eslint/js');
const globals = require('globals');

// A script of the page or the benchmark is 'use strict' and one module:
//   const Name = (() => { ... return { ... }; })();
// or, for a script that gives the others nothing (main.js), the
// arrow function called alone.
const modulePattern = {
    meta: {
        type: 'suggestion',
        schema: [],
        messages: {
            one: 'a script holds one module: const Name = (() => { ... return { ... }; })();',
        },
    },
    create(context) {
        function isModuleCall(node) {
            return node && node.type === 'CallExpression' && node.arguments.length === 0 &&
                node.callee.type === 'ArrowFunctionExpression' && node.callee.params.length === 0 &&
                node.callee.body.type === 'BlockStatement';
        }
        function returnsObject(call) {
            const body = call.callee.body.body;
            const last = body[body.length - 1];
            return last && last.type === 'ReturnStatement' && last.argument && last.argument.type === 'ObjectExpression';
        }
        function isModule(statement) {
            if (statement.type === 'ExpressionStatement')
                return isModuleCall(statement.expression);
            if (statement.type !== 'VariableDeclaration' || statement.kind !== 'const' ||
                statement.declarations.length !== 1)
                return false;
            const { id, init } = statement.declarations[0];
            return id.type === 'Identifier' && /^[A-Z][A-Za-z0-9]*$/.test(id.name) && isModuleCall(init) &&
                returnsObject(init);
        }
        return {
            Program(program) {
                const statements = program.body.filter((statement) => !statement.directive);
                if (statements.length !== 1 || !isModule(statements[0]))
                    context.report({ node: statements[0] || program, messageId: 'one' });
            },
        };
    },
};

// The page's file names: lower-case words joined by hyphens.
const kebabCaseName = {
    meta: {
        type: 'suggestion',
        schema: [],
        messages: { name: 'the file name {{name}} is not in kebab case (words-like-these.js)' },
    },
    create(context) {
        return {
            Program(program) {
                const name = context.filename.split(/[\\/]/).pop();
                if (!/^[a-z0-9]+(-[a-z0-9]+)*\.js$/.test(name))
                    context.report({ node: program, messageId: 'name', data: { name } });
            },
        };
    },
};

const style = Object.assign({}, js.configs.recommended.rules, {
    'brace-style': ['error', '1tbs', { allowSingleLine: true }],
    'comma-dangle': ['error', 'always-multiline'],
    'eol-last': 'error',
    eqeqeq: 'error',
    indent: ['error', 4, { SwitchCase: 1, flatTernaryExpressions: true }],
    'keyword-spacing': 'error',
    'no-trailing-spaces': 'error',
    'no-unused-vars': ['error', { vars: 'local', args: 'after-used', caughtErrors: 'none' }],
    'no-var': 'error',
    'object-shorthand': ['error', 'always', { ignoreConstructors: true }],
    'prefer-arrow-callback': 'error',
    'prefer-const': 'error',
    quotes: ['error', 'single', { avoidEscape: true }],
    semi: ['error', 'always'],
    'space-before-blocks': 'error',
    'space-before-function-paren': ['error', { anonymous: 'always', named: 'never', asyncArrow: 'always' }],
    'space-infix-ops': 'error',
    strict: ['error', 'global'],
});

module.exports = [
    {
        files: ['web/**/*.js', 'bench/web/*.js', 'tests/web/**/*.js', 'eslint.config.js'],
        languageOptions: { ecmaVersion: 2017, sourceType: 'script' },
        linterOptions: { reportUnusedDisableDirectives: 'error' },
        plugins: { dravelin: { rules: { 'module-pattern': modulePattern, 'kebab-case-name': kebabCaseName } } },
        rules: style,
    },
    {
        files: ['web/*.js', 'web/{engine,shell,bytes,compare,header}/*.js', 'bench/web/*.js'],
        languageOptions: { globals: globals.browser },
        rules: { 'dravelin/module-pattern': 'error', 'dravelin/kebab-case-name': 'error' },
    },
    {
        // The page's library: no DOM and no browser, so that node runs it
        // as the page does; atob is the one name of the platform it uses.
        files: ['web/lib/*.js'],
        languageOptions: { globals: { atob: 'readonly' } },
        rules: { 'dravelin/module-pattern': 'error', 'dravelin/kebab-case-name': 'error' },
    },
    {
        // The worker's scripts, joined into the one script of a worker
        // made from a Blob, before em++'s script of the program.
        files: ['web/worker/*.js'],
        languageOptions: { globals: globals.worker },
        rules: { 'dravelin/module-pattern': 'error', 'dravelin/kebab-case-name': 'error' },
    },
    {
        files: ['tests/web/*.js', 'eslint.config.js'],
        languageOptions: { sourceType: 'commonjs', globals: globals.node },
    },
    {
        // The scripts the page's tests run in the page (tests/web/page_driver.py
        // runs each one's function, after those its /* global */ comment
        // names), which the web benchmark shares.
        files: ['tests/web/probes/*.js'],
        languageOptions: { globals: globals.browser },
        rules: { 'dravelin/kebab-case-name': 'error' },
    },
];
