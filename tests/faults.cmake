# SPDX-License-Identifier: BSD-2-Clause
# Damaged and hostile input, whole-program and through the cursors.
dravelin_test(fault_test fault_test.cpp LIBS tresk_core)
