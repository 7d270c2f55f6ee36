#!/usr/bin/env python3
# Run from the repository root: python3 scripts/count-prefixed-names.py [-v] [--free]
# Counts distinct C++ identifiers (string literals and comments left out) that carry a
# handle-style prefix: widget-type prefixes (cx edt btn rdb chk lbl vewz famt fiqr fads),
# T classes (TFLiveUpdate...), F members (FDbConnected, FbClosing...), mr values, and
# PascalCase member functions (called through . -> or defined as Class::Name(), not ctors).
# -v lists them; --free also lists PascalCase free functions (not counted).
import re, subprocess, sys, collections
files = [f for f in subprocess.run(['git','ls-files','*.cpp','*.h'],capture_output=True,text=True).stdout.split() if not f.startswith('fuzz/')]
strip = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])\'', re.S)
src = {f: strip.sub('""', re.sub(r'R"(\w*)\((?:.|\n)*?\)\1"', '""', open(f, encoding='utf-8', errors='replace').read(), flags=re.S)) for f in files}
types = set()
for s in src.values():
    types |= set(re.findall(r'\b(?:class|struct|enum(?:\s+class)?|using|namespace)\s+([A-Z]\w*)', s))
rx = {
 'widget': re.compile(r'\b(?:cx|edt|btn|rdb|chk|lbl|vewz|famt|fiqr|fads)[A-Z]\w*'),
 'T-class': re.compile(r'\bT[A-Z]\w*[a-z]\w*'),
 'F-member': re.compile(r'\bF[a-z]?[A-Z][a-z]\w*'),
 'mr': re.compile(r'\bmr[A-Z]\w*'),
}
member = re.compile(r'(?:\.|->)\s*([A-Z][a-z]\w*)\s*\(|\b([A-Za-z]\w*)::([A-Z][a-z]\w*)\s*\(')
skip = {'TEST', 'TEST_F', 'TEST_P', 'FbException'}  # FbException: Firebird's, named for what it is
RAW = re.compile(r'R"(\w*)\((?:.|\n)*?\)\1"', re.S)
gtest = {'GetParam','HasFatalFailure','SetUp','TearDown','PrintTo','ValuesIn','InitGoogleTest','GetInstance','SetUpTestSuite','TearDownTestSuite'}
hits = collections.defaultdict(set)
for f, s in src.items():
    for kind, r in rx.items():
        for m in r.finditer(s):
            if m.group(0) not in skip and not m.group(0).startswith('TEST'): hits[(kind, m.group(0))].add(f)
    for m in member.finditer(s):
        if m.group(1): n = m.group(1)
        else:
            if m.group(2) == m.group(3) or m.group(2) in ('brevant', 'testing', 'std', 'http', 'socketserver', 'threading', 'QKeychain'): continue
            n = m.group(3)
        if n in types or n in gtest or n.startswith('Q'): continue
        hits[('member-fn', n)].add(f)
names = {}
for (k, n), fs in hits.items():
    if n not in names: names[n] = (k, fs)
if '-v' in sys.argv:
    for n, (k, fs) in sorted(names.items(), key=lambda x: (x[1][0], x[0])): print(f'{k:9} {n:40} {" ".join(sorted(fs))}')
print('prefixed identifiers:', len(names), dict(collections.Counter(k for k, _ in names.values())))
if '--free' in sys.argv:
    free = set()
    for s in src.values():
        free |= set(re.findall(r'^[\w:<>&*, ]*?\b([A-Z][a-z]+[A-Z]\w*)\s*\([^;{]*\)\s*(?:const\s*)?[{;]', s, re.M))
    free -= types; free -= set(names); free -= gtest
    print('PascalCase free functions (not counted):', len(free), ' '.join(sorted(free)))
