// SPDX-License-Identifier: BSD-2-Clause
// The page's start: its guard against files dropped beside the slots, its
// tabs, and the two tools, each in its panel.
/* global CompareTool, FileSlots, HeaderTool, Tabs */
'use strict';

(() => {
    FileSlots.guardPage();
    Tabs.setUp();
    CompareTool.create(document.getElementById('panel-compare'));
    HeaderTool.create(document.getElementById('panel-header'));
})();
