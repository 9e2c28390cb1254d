#pragma once

class frmMain;

// Menu items are offered only when they can act: applied as each menu opens.
void ApplyFileMenuStates(frmMain& form);
void ApplyEditMenuStates(frmMain& form);
void ApplyChangeMenuStates(frmMain& form);
