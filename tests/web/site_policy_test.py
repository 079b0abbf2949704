#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""The built site (build-web/site/) read as files, with no browser, for
what the page may load and where it may connect: a request outside the
page fails here whatever an engine lets the tests see of it.

  - each page's Content-Security-Policy is POLICY below, directive for
    directive, before anything the page loads: widening any fails;
  - every file the markup and the style sheets load is one of the site's
    own, by a relative name (data: only where the policy allows it);
  - the page's own scripts (the site's *.js and the worker's script that
    programs.js holds) name no network interface (NETWORK), import
    nothing, hold no address of elsewhere, start workers and point links
    only at blob: URLs they make;
  - the programs' em++ scripts in programs.js name a network interface
    only where GLUE says, in the run-time's own functions that the page
    never reaches (tests/web/worker_requests_test.js runs them with every
    such interface a trap), and hold no address of elsewhere either.

The scripts are parsed by acorn, Debian's node-acorn, which em++'s
optimizer needs as well.

  site_policy_test.py SITE
"""
import html.parser
import json
import os
import re
import subprocess
import sys

SITE = os.path.abspath(sys.argv[1])
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print('site: FAILED: ' + what, file=sys.stderr)
    return condition


# The page's policy as web/index.html states it. A change to it is a
# change to what the page may do: make it here too, knowingly.
POLICY = {
    'default-src': {"'none'"},
    'script-src': {"'self'", "'wasm-unsafe-eval'"},
    'worker-src': {'blob:'},
    'style-src': {"'self'"},
    'img-src': {"'self'", 'blob:', 'data:'},
    'connect-src': {"'none'"},
    'font-src': {"'none'"},
    'object-src': {"'none'"},
    'frame-src': {"'none'"},
    'base-uri': {"'none'"},
    'form-action': {"'none'"},
}

# What a script calls to reach the network, or to start something that
# can: named anywhere in the page's code (as a name, a property or a
# string) it fails.
NETWORK = {'fetch', 'XMLHttpRequest', 'WebSocket', 'EventSource', 'sendBeacon', 'importScripts',
           'WebTransport', 'RTCPeerConnection', 'webkitRTCPeerConnection', 'SharedWorker', 'serviceWorker'}

# Where em++'s run-time names a network interface, by function, with how
# many times. None is reached by the page: the worker hands the program
# its WebAssembly as bytes (Module.wasmBinary, runner.js), so the loaders
# of a WebAssembly file (getBinaryPromise, instantiateAsync) take the
# bytes instead of fetching, and nothing calls the readers of a URL
# (read_, readBinary, readAsync) or makes a file loaded on demand (FS's
# createLazyFile and forceLoadFile). A name that moves or a new one
# (another emscripten, another link option) fails: read it, then list it.
GLUE = {
    'read_': {'XMLHttpRequest': 1},
    'readBinary': {'XMLHttpRequest': 1},
    'readAsync': {'XMLHttpRequest': 1},
    'getBinaryPromise': {'fetch': 2},
    'createWasm > instantiateAsync': {'fetch': 2},
    'FS.forceLoadFile': {'XMLHttpRequest': 1},
    'FS.createLazyFile': {'XMLHttpRequest': 1},
    'FS.createLazyFile > LazyUint8Array_cacheLength': {'XMLHttpRequest': 1},
    'FS.createLazyFile > LazyUint8Array_cacheLength > doXHR': {'XMLHttpRequest': 1},
}

# A string naming a place elsewhere: a scheme's address or one relative
# to the scheme (//host/...).
ELSEWHERE = re.compile(r'[A-Za-z][A-Za-z0-9+.-]*://|^\s*//')
SITE_NAME = re.compile(r'[A-Za-z0-9_-][A-Za-z0-9_.-]*(/[A-Za-z0-9_-][A-Za-z0-9_.-]*)*')


def site_file(name):
    """Whether name is a relative name of a file of the site."""
    return bool(SITE_NAME.fullmatch(name)) and '..' not in name.split('/') and \
        os.path.isfile(os.path.join(SITE, name))


# ---- the markup and the style sheets ----------------------------------------

# The attributes by which an element loads something (or sends, as ping
# does). An <a href> is a link to follow, loaded only when followed.
LOADING = {'src', 'srcset', 'href', 'data', 'poster', 'action', 'formaction', 'manifest', 'background',
           'ping', 'xlink:href', 'codebase', 'archive', 'longdesc', 'lowsrc', 'dynsrc'}


class Page(html.parser.HTMLParser):
    """A page's elements in order: (tag, attributes, line), with the text
    of each script and style element."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.elements, self.texts, self.open = [], [], None

    def handle_starttag(self, tag, attrs):
        self.elements.append((tag, attrs, self.getpos()[0]))
        if tag in ('script', 'style'):
            self.open = [tag, '', self.getpos()[0]]

    def handle_data(self, data):
        if self.open:
            self.open[1] += data

    def handle_endtag(self, tag):
        if self.open and tag == self.open[0]:
            self.texts.append(tuple(self.open))
            self.open = None


def parse_policy(text):
    """A policy's directives: {name: set of sources}, and the names given
    twice (a browser takes the first and drops the rest)."""
    directives, twice = {}, []
    for part in text.split(';'):
        words = part.split()
        if not words:
            continue
        name = words[0].lower()
        if name in directives:
            twice.append(name)
            continue
        directives[name] = {w.lower() if w.startswith("'") or w.endswith(':') else w for w in words[1:]}
    return directives, twice


def check_policy(name, page):
    policies = [(n, dict(attrs).get('content', '')) for n, (tag, attrs, _) in enumerate(page.elements)
                if tag == 'meta' and (dict(attrs).get('http-equiv') or '').lower() == 'content-security-policy']
    if not check(len(policies) == 1, '%s: %d Content-Security-Policy elements, not one' % (name, len(policies))):
        return
    at, text = policies[0]
    directives, twice = parse_policy(text)
    check(not twice, '%s: the policy gives %s twice' % (name, ', '.join(twice)))
    for directive in sorted(set(POLICY) | set(directives)):
        wanted, given = POLICY.get(directive), directives.get(directive)
        if given is None:
            check(False, '%s: the policy lacks %s %s' % (name, directive, ' '.join(sorted(wanted))))
        elif wanted is None:
            check(False, '%s: the policy has a directive of its own: %s %s' % (name, directive, ' '.join(sorted(given))))
        else:
            check(given == wanted, '%s: the policy\'s %s is %s, not %s' % (
                name, directive, ' '.join(sorted(given)) or '(empty)', ' '.join(sorted(wanted))))
    # A policy given in the page holds only for what follows it.
    before = [tag for tag, attrs, _ in page.elements[:at]
              if tag in ('script', 'style', 'link', 'base') or LOADING & {a for a, _ in attrs}]
    check(not before, '%s: %s before the policy' % (name, ', '.join('<%s>' % t for t in before)))
    others = [dict(attrs).get('http-equiv') for tag, attrs, _ in page.elements
              if tag == 'meta' and (dict(attrs).get('http-equiv') or '').lower() not in ('', 'content-security-policy')]
    check(not others, '%s: <meta http-equiv> of %s' % (name, ', '.join(others)))


def urls_of(attribute, value):
    if attribute == 'srcset':
        return [candidate.split()[0] for candidate in value.split(',') if candidate.split()]
    if attribute in ('ping', 'archive'):
        return value.split()
    return [value]


def check_loads(name, page):
    """Each load of the page's elements: one of the site's files, or a
    data: image where img-src allows it. The count of them."""
    count = 0
    for tag, attrs, line in page.elements:
        rel = (dict(attrs).get('rel') or '').lower().split()
        for attribute, value in attrs:
            if attribute.startswith('on'):
                check(False, '%s:%d: <%s %s>: a script in an attribute, which the policy refuses' % (name, line, tag, attribute))
            if attribute == 'style':
                check_css('%s:%d: <%s style>' % (name, line, tag), value or '')
            if attribute not in LOADING or (attribute == 'href' and tag in ('a', 'area')):
                continue
            for url in urls_of(attribute, value or ''):
                count += 1
                image = tag == 'img' or (tag == 'link' and 'icon' in rel)
                check(site_file(url) or (image and url.startswith('data:')),
                      '%s:%d: <%s %s="%s">: not a file of the site' % (name, line, tag, attribute, url))
    for tag, text, line in page.texts:
        if tag == 'style':
            check_css('%s:%d: <style>' % (name, line), text)
        elif text.strip():
            check(False, '%s:%d: a script in the page, which the policy refuses and nothing here reads' % (name, line))
    return count


CSS_URL = re.compile(r'url\(\s*(?:"([^"]*)"|\'([^\']*)\'|([^)\s]*))\s*\)', re.I)
CSS_IMPORT = re.compile(r'@import\s+(?:url\(\s*)?(?:"([^"]*)"|\'([^\']*)\'|([^)\s;]*))', re.I)


def check_css(where, text):
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    for pattern, what in ((CSS_URL, 'url()'), (CSS_IMPORT, '@import')):
        for m in pattern.finditer(text):
            url = next(g for g in m.groups() if g is not None)
            check(site_file(url) or (what == 'url()' and url.startswith('data:')),
                  '%s: %s of %r: not a file of the site' % (where, what, url))
    for m in re.finditer(r'"([^"]*)"|\'([^\']*)\'', text):
        string = m.group(1) if m.group(1) is not None else m.group(2)
        check(not ELSEWHERE.search(string), '%s: the address %r' % (where, string))


# ---- the scripts ----------------------------------------------------------

PARSE = r'''
const acorn = require('acorn');
let input = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', (piece) => { input += piece; });
process.stdin.on('end', () => {
    const trees = JSON.parse(input).map((source) => {
        try {
            return acorn.parse(source, { ecmaVersion: 'latest', sourceType: 'script' });
        } catch (error) {
            return { error: error.message };
        }
    });
    process.stdout.write(JSON.stringify(trees, (key, value) => typeof value === 'bigint' ? String(value) : value));
});'''


def syntax_trees(sources):
    """acorn's tree of each source, or {'error': its message}."""
    done = subprocess.run(['node', '-e', PARSE], input=json.dumps(sources).encode(), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env=dict(os.environ, NODE_PATH='/usr/share/nodejs'))
    if done.returncode != 0:
        sys.exit('site: FAILED: acorn could not be run (Debian: node-acorn): %s' % done.stderr.decode()[-400:])
    return json.loads(done.stdout)


def nodes(tree):
    """Every node of a tree, each with 'parent' set."""
    todo = [(tree, None)]
    while todo:
        node, parent = todo.pop()
        node['parent'] = parent
        yield node
        for key, value in node.items():
            if key == 'parent':
                continue
            for child in value if isinstance(value, list) else [value]:
                if isinstance(child, dict) and 'type' in child:
                    todo.append((child, node))


def binding_name(node):
    """The name a function, or the object holding it, is known by."""
    parent = node['parent'] or {}
    kind = parent.get('type')
    if node.get('id'):
        return node['id']['name']
    if kind == 'VariableDeclarator' and parent['id']['type'] == 'Identifier':
        return parent['id']['name']
    if kind == 'AssignmentExpression':
        left = parent['left']
        if left['type'] == 'Identifier':
            return left['name']
        if left['type'] == 'MemberExpression' and not left['computed']:
            return left['property']['name']
    if kind == 'Property' and parent['value'] is node:
        key = parent['key']
        name = key.get('name', key.get('value'))
        holder = binding_name(parent['parent'])
        return '%s.%s' % (holder, name) if holder else str(name)
    return None


def function_path(node):
    """The named functions around node, outermost first."""
    names = []
    while node is not None:
        if node['type'] in ('FunctionDeclaration', 'FunctionExpression', 'ArrowFunctionExpression'):
            names.append(binding_name(node) or '(anonymous)')
        node = node['parent']
    return ' > '.join(reversed(names))


def network_names(node):
    """The network interface node names, if any."""
    if node['type'] == 'Identifier' and node['name'] in NETWORK:
        return node['name']
    if node['type'] == 'Literal' and isinstance(node.get('value'), str) and node['value'] in NETWORK:
        return node['value']
    return None


def strings_of(node):
    if node['type'] == 'Literal' and isinstance(node.get('value'), str):
        return [node['value']]
    if node['type'] == 'TemplateElement':
        return [node['value']['cooked'] or node['value']['raw']]
    return []


def is_blob_url_call(node):
    """URL.createObjectURL(...)."""
    callee = node.get('callee') or {}
    return node['type'] == 'CallExpression' and callee.get('type') == 'MemberExpression' and \
        not callee['computed'] and callee['object'].get('name') == 'URL' and \
        callee['property'].get('name') == 'createObjectURL'


def blob_url(value, all_nodes):
    """Whether value is a blob: URL this script made: URL.createObjectURL's
    own result, or a name given no other value anywhere in the script."""
    if is_blob_url_call(value):
        return True
    if value['type'] != 'Identifier':
        return False
    given = []
    for node in all_nodes:
        if node['type'] == 'VariableDeclarator' and node['id'].get('name') == value['name'] and node['init']:
            given.append(node['init'])
        elif node['type'] == 'AssignmentExpression' and node['left'].get('name') == value['name']:
            given.append(node['right'] if node['operator'] == '=' else node)
    return bool(given) and all(is_blob_url_call(g) or (g['type'] == 'Literal' and g.get('value') is None)
                               for g in given)


# Properties that, given a URL, make the browser load or go there.
URL_PROPERTIES = {'src', 'srcset', 'href', 'action', 'formAction', 'data', 'poster', 'location'}


def check_own_script(name, source, tree):
    """The page's own code: no network interface, no import, no address
    of elsewhere; workers, links and the like only of its own blob: URLs."""
    line = lambda node: source.count('\n', 0, node['start']) + 1
    where = lambda node: '%s:%d' % (name, line(node))
    all_nodes = list(nodes(tree))
    for node in all_nodes:
        kind, parent = node['type'], node['parent'] or {}
        used = network_names(node)
        check(not used, '%s: %s, a network interface' % (where(node), used))
        check(kind not in ('ImportExpression', 'ImportDeclaration'), '%s: an import' % where(node))
        for string in strings_of(node):
            check(not ELSEWHERE.search(string), '%s: the address %r' % (where(node), string[:80]))
        if kind == 'Identifier' and node['name'] == 'Worker':
            # Only ever `new Worker(url)`, url one of its blob: URLs.
            started = parent.get('type') == 'NewExpression' and parent['callee'] is node
            check(started and len(parent['arguments']) >= 1 and blob_url(parent['arguments'][0], all_nodes),
                  '%s: a worker not started from a blob: URL the script made' % where(node))
        if kind == 'AssignmentExpression':
            target = node['left']
            named = target.get('name') if target['type'] == 'Identifier' else \
                (target['property'].get('name') if target['type'] == 'MemberExpression' and not target['computed']
                 else None)
            if named in URL_PROPERTIES:
                check(blob_url(node['right'], all_nodes), '%s: %s given what is not a blob: URL the script made'
                      % (where(node), named))
        if kind == 'CallExpression' and node['callee'].get('type') == 'MemberExpression' and \
                node['callee']['property'].get('name') == 'setAttribute' and node['arguments'] and \
                str(node['arguments'][0].get('value')) in URL_PROPERTIES:
            check(len(node['arguments']) > 1 and blob_url(node['arguments'][1], all_nodes),
                  '%s: setAttribute(%r) of what is not a blob: URL the script made'
                  % (where(node), node['arguments'][0]['value']))


def check_glue(name, tree):
    """em++'s run-time: the network interfaces only where GLUE lists them,
    no address of elsewhere."""
    found = {}
    for node in nodes(tree):
        used = network_names(node)
        if used:
            uses = found.setdefault(function_path(node) or 'its top level', {})
            uses[used] = uses.get(used, 0) + 1
        for string in strings_of(node):
            check(not ELSEWHERE.search(string), '%s: the address %r' % (name, string[:80]))
    for function in sorted(set(found) | set(GLUE)):
        check(found.get(function) == GLUE.get(function), '%s: %s names %s, where GLUE lists %s'
              % (name, function, found.get(function) or 'no network interface', GLUE.get(function) or 'none'))


# The page's own WebAssembly modules in programs.js: each a declaration
# of an object holding the module's wasm alone, which the page
# instantiates itself (web/engine/wasm-module.js) and which brings no script.
OWN_MODULES = ['DravelinRules', 'DravelinDisassembler']


def programs_parts(tree):
    """programs.js as its generator writes it: a declaration of
    DravelinPrograms, an object of string literals: the worker's script
    and each program's { script, wasm }; then one of each of OWN_MODULES,
    its { wasm } alone. {name: text}, the worker's as 'worker' and each
    program's em++ script under its name; None (with a failure said)
    where it holds anything else."""
    is_string = lambda node: node['type'] == 'Literal' and isinstance(node.get('value'), str)
    is_base64 = lambda node: is_string(node) and re.fullmatch('[A-Za-z0-9+/]*={0,2}', node['value'])
    body = tree['body']
    declared = [d for statement in body if statement['type'] == 'VariableDeclaration'
                for d in statement['declarations']]
    names = ['DravelinPrograms'] + OWN_MODULES
    if not check(len(body) == len(names) and [d['id'].get('name') for d in declared] == names and
                 all((d['init'] or {}).get('type') == 'ObjectExpression' for d in declared),
                 'programs.js: not the declarations of %s, one object each' % ', '.join(names)):
        return None
    for name, declaration in zip(OWN_MODULES, declared[1:]):
        fields = {p.get('key', {}).get('name'): p.get('value', {}) for p in declaration['init']['properties']}
        if not check(set(fields) == {'wasm'} and is_base64(fields['wasm']),
                     'programs.js: %s holds more than its module\'s wasm' % name):
            return None
    parts = {}
    for entry in declared[0]['init']['properties']:
        key = entry.get('key', {}).get('name')
        value = entry.get('value', {})
        if key == 'worker' and is_string(value):
            parts['worker'] = value['value']
            continue
        fields = {p['key'].get('name'): p['value'] for p in value.get('properties', [])}
        if not check(value.get('type') == 'ObjectExpression' and set(fields) == {'script', 'wasm'} and
                     all(is_string(v) for v in fields.values()) and is_base64(fields['wasm']),
                     'programs.js: %s is neither the worker\'s script nor a program\'s script and wasm' % key):
            return None
        parts[key] = fields['script']['value']
    check('worker' in parts, 'programs.js: no worker\'s script')
    return parts


def check_scripts():
    """The site's scripts: the page's own and, inside programs.js, the
    worker's (also the page's own) and each program's em++ script. How
    many were read."""
    names = sorted(os.path.relpath(os.path.join(folder, n), SITE).replace(os.sep, '/')
                   for folder, _, files in os.walk(SITE) for n in files if n.endswith('.js'))
    if not check('programs.js' in names, 'the site has no programs.js'):
        return 0
    sources = [open(os.path.join(SITE, n), encoding='utf-8').read() for n in names]
    trees = dict(zip(names, syntax_trees(sources)))
    sources = dict(zip(names, sources))
    for name, tree in trees.items():
        check('error' not in tree, '%s: acorn cannot parse it: %s' % (name, tree.get('error')))
    if 'error' in trees['programs.js']:
        return 0
    parts = programs_parts(trees['programs.js'])
    if parts is None:
        return 0
    inner = sorted(parts)
    inner_trees = dict(zip(inner, syntax_trees([parts[n] for n in inner])))
    for part, tree in inner_trees.items():
        label = 'programs.js: ' + ('the worker\'s script' if part == 'worker' else part + '\'s script')
        if not check('error' not in tree, '%s: acorn cannot parse it: %s' % (label, tree.get('error'))):
            continue
        if part == 'worker':
            check_own_script(label, parts[part], tree)
        else:
            check_glue(label, tree)
    for name in names:
        if name != 'programs.js' and 'error' not in trees[name]:
            check_own_script(name, sources[name], trees[name])
    return len(names) - 1 + len(inner)


def main():
    pages = sorted(n for n in os.listdir(SITE) if n.endswith('.html'))
    check('index.html' in pages, 'the site has no index.html')
    loads = 0
    for name in pages:
        page = Page()
        page.feed(open(os.path.join(SITE, name), encoding='utf-8').read())
        page.close()
        check_policy(name, page)
        loads += check_loads(name, page)
    for name in sorted(n for n in os.listdir(SITE) if n.endswith('.css')):
        check_css(name, open(os.path.join(SITE, name), encoding='utf-8').read())
    scripts = check_scripts()
    print('site: the policy of %d page(s), %d loads and the style sheets, the network interfaces of %d scripts: %s'
          % (len(pages), loads, scripts, 'FAILED %d' % len(failures) if failures else 'passed'))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
