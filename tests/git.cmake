# SPDX-License-Identifier: BSD-2-Clause
# vondle as git's textconv driver and tresk as its difftool, in a real
# repository (skipped where git is missing).
dravelin_test(git_test git_test.cpp)
