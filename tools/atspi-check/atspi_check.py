# What a screen reader meets: the desktop program driven through the
# accessibility bus (AT-SPI) by roles, names and actions only, as an
# assistive tool drives it. Run by scripts/atspi-check.sh under a virtual X
# server; prints what it pressed and every status text it heard.
import os, sys, time
import pyatspi
from gi.repository import GLib

heard = []  # (what, text) as the bus announced them
def on_name(event):
    try:
        src = event.source
        if src.getRole() == pyatspi.ROLE_LABEL and src.description == "Строка состояния":
            heard.append(("status", event.any_data if isinstance(event.any_data, str) else src.name))
    except Exception:
        pass
pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
def pump(seconds):
    end = time.time() + seconds
    ctx = GLib.MainContext.default()
    while time.time() < end:
        ctx.iteration(False); time.sleep(0.01)
def find(root, role, name=None, pred=None):
    found = []
    def walk(n, depth=0):
        if n is None or depth > 40: return
        try:
            if n.getRole() == role and (name is None or n.name.strip() == name) and (pred is None or pred(n)):
                found.append(n)
            if n.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST) and role not in (pyatspi.ROLE_TABLE_CELL,):
                return
            for c in n: walk(c, depth + 1)
        except Exception: pass
    walk(root); return found
def wait_app():
    for _ in range(100):
        for x in pyatspi.Registry.getDesktop(0):
            if x is not None and x.name and "journex" in x.name.lower(): return x
        pump(0.2)
    print("no app"); sys.exit(1)
def do(node, names):
    act = node.queryAction()
    for i in range(act.nActions):
        if act.getName(i) in names: return act.doAction(i)
    print("no action", names, "on", node.name, [act.getName(i) for i in range(act.nActions)])
def press(node): do(node, ("Press", "press", "click"))
def toggle(node): do(node, ("Toggle", "toggle", "Press", "press", "click"))
def status_name(a):
    return [s.name for s in find(a, pyatspi.ROLE_LABEL, pred=lambda n: n.description == "Строка состояния")]
def close_box(a, seconds):
    for _ in range(int(seconds * 10)):
        pump(0.1)
        oks = find(a, pyatspi.ROLE_PUSH_BUTTON, "OK")
        if oks:
            press(oks[0]); pump(0.3); return True
    return False
def fill_file_dialog(a, path, button):
    for _ in range(50):
        pump(0.2)
        dlg = [d for d in find(a, pyatspi.ROLE_DIALOG) if d.name]
        edits = [e for d in dlg for e in find(d, pyatspi.ROLE_TEXT) if e.getState().contains(pyatspi.STATE_EDITABLE)]
        if edits: break
    print("file dialog:", [d.name for d in dlg])
    # the file name edit: the one whose label is "Имя файла:"
    edit = edits[-1]
    for e in edits:
        if "Имя файла" in e.name: edit = e
    edit.queryEditableText().setTextContents(path); pump(0.5)
    btn = [b for d in dlg for b in find(d, pyatspi.ROLE_PUSH_BUTTON, button)]
    print("dialog button", button, len(btn))
    press(btn[0]); pump(1)
    # a question about replacing, or any box
    close_box(a, 1)

mode = sys.argv[1]
a = wait_app()
if mode == "cancel":
    press(find(a, pyatspi.ROLE_PUSH_BUTTON, "Считать журнал")[0])
    pump(2)
    press(find(a, pyatspi.ROLE_PUSH_BUTTON, "Остановить")[0])
    pump(2)
    print("status now:", status_name(a))
elif mode == "rest":
    # read first
    press(find(a, pyatspi.ROLE_PUSH_BUTTON, "Считать журнал")[0])
    close_box(a, 60)
    pump(1)
    # Save all: the button, then the file dialog
    press(find(a, pyatspi.ROLE_PUSH_BUTTON, "Сохранить все")[0])
    fill_file_dialog(a, os.path.abspath("saved.mes"), "Сохранить")
    pump(2)
    print("saved exists:", os.path.exists("saved.mes"), "status now:", status_name(a))
    # Open
    press(find(a, pyatspi.ROLE_PUSH_BUTTON, "Открыть файл")[0])
    fill_file_dialog(a, os.path.abspath("saved.mes"), "Открыть")
    pump(2)
    print("status now:", status_name(a))
    # Filter by actions alone: the filter tab, "события по типу", "тревога", "Выполнить"
    tabs = find(a, pyatspi.ROLE_PAGE_TAB, pred=lambda n: "Фильтры" in n.name)
    act = tabs[0].queryAction(); print("tab actions", [act.getName(i) for i in range(act.nActions)])
    act.doAction(0)
    pump(1)
    for name in ("события по типу", "тревога", "пожар"):
        box = find(a, pyatspi.ROLE_CHECK_BOX, name)
        print("check box", name, "found", len(box), "enabled", box and box[0].getState().contains(pyatspi.STATE_ENABLED))
        toggle(box[0]); pump(0.5)
    press(find(a, pyatspi.ROLE_PUSH_BUTTON, "Выполнить")[0])
    pump(2)
    print("status now:", status_name(a))
    rep = [t for t in find(a, pyatspi.ROLE_TABLE) if t.name == "Отчет"][0]
    print("report rows:", rep.queryTable().nRows)
    # Settings dialog through the menu: type days, press Enter
    item = find(a, pyatspi.ROLE_MENU_ITEM, pred=lambda n: n.name.startswith("Настройки"))
    try:
        press(item[0])
    except Exception as e:
        print("(the menu item's action returns once its modal dialog closes)")
    pump(1.5)
    edit = find(a, pyatspi.ROLE_TEXT, pred=lambda n: n.name.startswith("При синхронизации"))
    print("days edit found", len(edit))
    et = edit[0].queryEditableText(); et.setTextContents("45"); pump(0.5)
    edit[0].queryComponent().grabFocus(); pump(0.5)
    pyatspi.Registry.generateKeyboardEvent(36, None, pyatspi.KEY_PRESSRELEASE)  # Return
    pump(1.5)
    print("Settings.set:", open("Settings.set").read().split() if os.path.exists("Settings.set") else None)
print("heard:")
for h in heard: print("  ", h)
