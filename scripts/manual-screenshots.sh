#!/bin/bash
# Takes the user manual's screenshots (docs/manual/images/*.png) the way a clerk sees the
# windows: a virtual display (Xvfb) with a window manager (openbox), LmServer --headless on a
# fresh install root in a temporary folder, LmClient against it, driven with the keyboard and
# the mouse (xdotool), each window captured with ImageMagick's import.
#
#   scripts/manual-screenshots.sh [--no-build]
#
# Installs the Debian packages it needs, builds (unless --no-build), and leaves nothing
# running: the display, the window manager, the server and the client end with the script.
# The next build turns the manual and these pictures into build/Client/help/.
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE="$(pwd)"
IMAGES="$SOURCE/docs/manual/images"
BIN="$SOURCE/build/bin"

build=1
for arg in "$@"; do
  case "$arg" in
    --no-build) build=0 ;;
    *) echo "usage: scripts/manual-screenshots.sh [--no-build]" >&2; exit 2 ;;
  esac
done

need_packages() {
  local missing=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing:$missing"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}
need_packages xvfb xauth openbox xdotool imagemagick x11-utils fonts-wqy-zenhei
if [ "$build" -eq 1 ]; then scripts/build.sh; fi

WORK="$(mktemp -d /tmp/lm-manual.XXXXXX)"
ROOT="$WORK/lanmu"
PIDS=()
finish() {
  local status=$?
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$status" -ne 0 ]; then
    echo "manual-screenshots: failed; logs kept in $WORK" >&2
  else
    rm -rf "$WORK"
  fi
}
trap finish EXIT
trap 'echo "manual-screenshots: line $LINENO failed: $BASH_COMMAND" >&2' ERR

die() {
  echo "manual-screenshots: $*" >&2
  echo "windows shown:" >&2
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    echo "  $(xdotool getwindowname "$w")" >&2
  done
  import -window root "$WORK/failure.png" 2>/dev/null && echo "screen: $WORK/failure.png" >&2
  exit 1
}

# --- the display, the window manager, the programs' environment -----------------------------

mkdir -p "$WORK/home" "$WORK/run"
chmod 700 "$WORK/run"
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" TZ=Asia/Shanghai LANG=C.UTF-8
# The first start opens the home page: no browser comes up on the virtual display.
export BROWSER=true DEFAULT_BROWSER=true
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || { echo "manual-screenshots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$WORK/display")"
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

# --- helpers ---------------------------------------------------------------------------------

# The newest shown window whose title matches the regular expression.
find_window() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1
}

wait_window() {
  local w
  for _ in $(seq 150); do
    w="$(find_window "$1")"
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  die "no window titled /$1/ appeared"
}

wait_gone() {
  for _ in $(seq 150); do
    xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0
    sleep 0.1
  done
  die "window $1 ($(xdotool getwindowname "$1")) did not close"
}

focus() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
  sleep 0.3
}

keys() {
  for k in "$@"; do xdotool key --clearmodifiers "$k"; sleep 0.15; done
}

type_text() {
  xdotool type --delay 40 "$1"
  sleep 0.2
}

# A window's place on the screen without its frame: "X Y WIDTH HEIGHT".
geometry_of() {
  local numbers
  numbers="$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left [XY]: *//p; s/.*Width: *//p; s/.*Height: *//p')"
  echo $numbers
}

# The frame of a window on the screen: "X Y WIDTH HEIGHT", with its title bar and a
# one-pixel border, without the window manager's resize handle below.
frame_of() {
  local x y w h left right top
  read -r x y w h < <(geometry_of "$1")
  read -r left right top _ < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ',')
  left="${left:-0}" right="${right:-0}" top="${top:-0}"
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + (left > 0 ? 1 : 0)))"
}

# Saves the screen region "X Y WIDTH HEIGHT" as docs/manual/images/NAME.png.
shot_region() {
  local name="$1" x="$2" y="$3" w="$4" h="$5"
  sleep 0.4
  import -window root -crop "${w}x${h}+${x}+${y}" +repage -strip \
    -define png:exclude-chunks=date,time "$IMAGES/$name.png"
  echo "  $name.png (${w}x${h})"
}

# Saves a window with its frame (and any menu open over it).
shot() {
  shot_region "$1" $(frame_of "$2")
}

# The pop-up menu that the keys open (a right click below the middle of the active window
# when no key is given): a new window of the client's.
popup_after() {
  local before w active width height
  before="$(xdotool search --onlyvisible --class LmClient 2>/dev/null | sort)"
  if [ $# -eq 0 ]; then
    active="$(xdotool getactivewindow)"
    read -r _ _ width height < <(geometry_of "$active")
    xdotool mousemove --window "$active" $((width / 2)) $((height * 3 / 5)) click 3
  else
    keys "$@"
  fi
  for _ in $(seq 50); do
    w="$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --class LmClient 2>/dev/null | sort) | tail -n1)"
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  die "no pop-up menu opened"
}

# Clicks item INDEX (from 0) of a pop-up menu with COUNT items of equal height.
click_item() {
  local popup="$1" index="$2" count="$3" w h
  read -r _ _ w h < <(geometry_of "$popup")
  xdotool mousemove --window "$popup" $((w / 2)) $((h * (2 * index + 1) / (2 * count))) click 1
  sleep 0.3
}

# Opens the main menu MENU (0 = 文件) with its ITEM highlighted (0 = first; separators and
# hidden entries do not count); prints the menu's window.
main_menu() {
  local menu="$1" item="$2" popup
  focus "$MAIN"
  keys alt
  for _ in $(seq "$menu"); do keys Right; done
  popup="$(popup_after Down)"
  for _ in $(seq "$item"); do keys Down; done
  echo "$popup"
}

# --- the server and the client ---------------------------------------------------------------

mkdir -p "$IMAGES"
"$BIN/lmmkroot" --root "$ROOT"
"$BIN/LmServer" --root "$ROOT" --headless --port 0 >"$WORK/server.log" 2>"$WORK/server.err" &
PIDS+=($!)
for _ in $(seq 100); do grep -q '^port ' "$WORK/server.log" 2>/dev/null && break; sleep 0.1; done
PORT="$(sed -n 's/^port //p' "$WORK/server.log")"
[ -n "$PORT" ] || die "LmServer did not start: $(cat "$WORK/server.err")"
printf '[hostname]\nhostname=127.0.0.1\nport=%s\n' "$PORT" >"$ROOT/Client/SysConfig.ini"

"$BIN/LmClient" --root "$ROOT" --splash-ms 0 >"$WORK/client.log" 2>&1 &
PIDS+=($!)

echo "Start-up and login"
w="$(wait_window '^服务器名称或IP地址$')"
shot start-server-address "$w"
keys alt+o
wait_gone "$w"
# The first connection to this server shows its certificate's fingerprint.
w="$(wait_window '^服务器证书$')"
shot start-server-fingerprint "$w"
keys alt+y
wait_gone "$w"
w="$(wait_window '^岚木记账财务软件V')"
shot start-account-sets "$w"
keys alt+o
wait_gone "$w"
w="$(wait_window '^用户登录$')"
shot start-login "$w"
keys alt+o
wait_gone "$w"
MAIN="$(wait_window '^岚木记账财务软件V')"
sleep 1
shot start-main-window "$MAIN"

echo "Account sets"
# The file menu, from the menu bar's left end to a little beyond the menu.
popup="$(main_menu 0 0)"
read -r mx my _ < <(geometry_of "$MAIN")
read -r px py pw ph < <(geometry_of "$popup")
shot_region menu-file "$mx" "$my" $((px + pw + 8 - mx)) $((py + ph + 8 - my))
keys Escape Escape
main_menu 0 5 >/dev/null
keys Return
manager="$(wait_window '^帐套管理$')"
# The menu as a right click below the list's rows opens it, clear of them.
popup="$(popup_after)"
shot accounts-manager "$manager"
click_item "$popup" 0 3
w="$(wait_window '^新建帐套$')"
type_text "002"; keys Tab
type_text "2027年帐套"; keys Tab
type_text "某某商贸有限公司"
shot accounts-new "$w"
keys Tab Return
wait_gone "$w"
[ -d "$ROOT/Server/data/002" ] || die "account set 002 was not created"
focus "$manager"
popup="$(popup_after Menu)"
click_item "$popup" 2 3
w="$(wait_window '^修改帐套$')"
keys ctrl+a
type_text "2027年度帐套"
shot accounts-rename "$w"
keys Tab Return
wait_gone "$w"
focus "$manager"
popup="$(popup_after Menu)"
click_item "$popup" 1 3
w="$(wait_window '^提醒$')"
shot accounts-delete "$w"
keys Escape
wait_gone "$w"
focus "$manager"
keys alt+o
wait_gone "$manager"

echo "Backup and restore"
main_menu 0 0 >/dev/null
keys Return
w="$(wait_window '^备份数据$')"
shot backup-save "$w"
keys Return
wait_gone "$w"
backup="$(ls "$ROOT/Server/data/Backup/"*_LmData.mdb 2>/dev/null | head -n1)"
[ -n "$backup" ] || die "no backup was written to $ROOT/Server/data/Backup"
main_menu 0 1 >/dev/null
keys Return
w="$(wait_window '^恢复数据$')"
type_text "$(basename "$backup")"
keys Return
wait_gone "$w"
w="$(wait_window '^帐套恢复$')"
type_text "003"; keys Tab
type_text "恢复的帐套"
shot restore-account-set "$w"
keys Tab Return
wait_gone "$w"
for _ in $(seq 50); do [ -f "$ROOT/Server/data/003/LmData.mdb" ] && break; sleep 0.1; done
[ -f "$ROOT/Server/data/003/LmData.mdb" ] || die "account set 003 was not restored"

echo "Departments"
main_menu 1 0 >/dev/null
keys Return
sleep 1.5
shot departments "$MAIN"
keys Escape
sleep 0.5

echo "Users"
main_menu 0 2 >/dev/null
keys Return
sleep 1.5
shot users "$MAIN"
keys Escape
sleep 0.5
main_menu 0 3 >/dev/null
keys Return
w="$(wait_window '^更改密码$')"
shot users-password "$w"
keys Escape
wait_gone "$w"
main_menu 0 4 >/dev/null
keys Return
sleep 1.5
shot rights "$MAIN"
keys Escape
sleep 0.5

echo "Calendar"
main_menu 4 0 >/dev/null
keys Return
w="$(wait_window '^万年历$')"
shot calendar "$w"
keys Escape
wait_gone "$w"

echo "System settings"
main_menu 0 6 >/dev/null
keys Return
w="$(wait_window '^系统设置$')"
type_text "岚木商贸有限公司"
shot settings "$w"
# The tabs "单据" and "打印设置", right of "基本信息" at the window's top left.
settings_tab() {
  xdotool mousemove --window "$w" "$1" 23
  sleep 0.3
  xdotool click 1
}
settings_tab 107
shot settings-bills "$w"
settings_tab 167
shot settings-print "$w"
keys Escape
wait_gone "$w"

echo "Money accounts, payment methods, categories"
main_menu 1 4 >/dev/null
keys Return
sleep 1.5
shot money-accounts "$MAIN"
keys Insert
w="$(wait_window '^基础资料增加$')"
# Name, then the class (Space chooses "银行存款类", which opens the bank boxes), bank, account
# number, opening balance.
type_text "农业银行一般户"; keys Tab space Tab
type_text "中国农业银行"; keys Tab
type_text "6228480402564890018"; keys Tab
type_text "50000"
shot money-account-edit "$w"
keys Escape
wait_gone "$w"
keys Escape
sleep 0.5
main_menu 1 3 >/dev/null
keys Return
sleep 1.5
shot payment-methods "$MAIN"
keys Escape
sleep 0.5
main_menu 1 2 >/dev/null
keys Return
sleep 1.5
shot income-expense-categories "$MAIN"
keys Escape
sleep 0.5

echo "Bank deposits and withdrawals"
main_menu 2 1 >/dev/null
keys Return
sleep 1.5
# Two transfers typed as a clerk does: voucher number, amount, remark, a staff code for the
# person in charge, then the accounts chosen with the arrow keys (listed by name).
keys Insert
w="$(wait_window '^银行存款/取款基础资料增加$')"
type_text "XJ0001"; keys Tab
type_text "8000"; keys Tab
type_text "存入当日销售现金"; keys Tab
type_text "002"; keys Tab Down Down Down Tab Down
shot bank-transfer-edit "$w"
keys alt+o
wait_gone "$w"
keys Insert
w="$(wait_window '^银行存款/取款基础资料增加$')"
type_text "ZP0102"; keys Tab
type_text "1500"; keys Tab
type_text "提取备用金"; keys Tab
type_text "002"; keys Tab Down Tab Down Down Down
keys alt+o
wait_gone "$w"
sleep 0.5
shot bank-transfers "$MAIN"
keys Escape
sleep 0.5

echo "Staff"
main_menu 1 1 >/dev/null
keys Return
sleep 1.5
shot staff "$MAIN"
keys Insert
w="$(wait_window '^员工信息$')"
# Code and name (leaving the name fills the mnemonic code), then past the sex to the
# department, chosen with the arrow key.
type_text "006"; keys Tab
type_text "周小明"; keys Tab Tab Down
shot staff-edit "$w"
keys Escape
wait_gone "$w"
keys Escape
sleep 0.5

echo "Cash and bank reports"
# Four audited vouchers of this month (numbers clear of those typed in the windows) beside
# the two transfers typed above: cash sales, an expense in cash, the rent from the bank, bank
# interest.
month="$(date +%Y%m)"
day1="$(date +%Y-%m-01)"
for sql in \
  "insert into FYKZZB (ID, DJBH, RQ, SFKFSID, ZHID, JSR, JE, CZY, uFlag) values (${month}9001, 'KZ${month}9001', '$day1', 1, 1, '李娜', 860, 'SYS', 1)" \
  "insert into FYKZ (ZBID, HH, RQ, SRZCLBID, ZY, JE) values (${month}9001, 1, '$day1', 5, '打印纸和墨盒', 560), (${month}9001, 2, '$day1', 6, '出差车费', 300)" \
  "insert into FYKZZB (ID, DJBH, RQ, SFKFSID, ZHID, JSR, JE, CZY, uFlag) values (${month}9002, 'KZ${month}9002', '$day1', 2, 2, '王芳', 3200, 'SYS', 1)" \
  "insert into FYKZ (ZBID, HH, RQ, SRZCLBID, ZY, JE) values (${month}9002, 1, '$day1', 8, '本月房租', 3200)" \
  "insert into QTSRZB (ID, DJBH, RQ, SFKFSID, ZHID, JSR, JE, CZY, uFlag) values (${month}9001, 'SR${month}9001', '$day1', 4, 3, '王芳', 126.5, 'SYS', 1)" \
  "insert into QTSR (ZBID, HH, RQ, SRZCLBID, ZY, JE) values (${month}9001, 1, '$day1', 3, '存款利息', 126.5)" \
  "insert into QTSRZB (ID, DJBH, RQ, SFKFSID, ZHID, JSR, JE, CZY, uFlag) values (${month}9002, 'SR${month}9002', '$day1', 1, 1, '李娜', 12000, 'SYS', 1)" \
  "insert into QTSR (ZBID, HH, RQ, SRZCLBID, ZY, JE) values (${month}9002, 1, '$day1', 1, '门市零售', 12000)"; do
  "$BIN/lmsql" --port "$PORT" --account 001 "$sql" >/dev/null
done
main_menu 2 3 >/dev/null
keys Return
sleep 1.5
# "统计", then Enter on the first account opens its detail.
keys F6
sleep 1
shot cash-ledger "$MAIN"
keys Return
w="$(wait_window '^现金银行明细帐$')"
sleep 0.5
shot cash-account-detail "$w"
keys Escape
wait_gone "$w"
keys Escape
sleep 0.5

echo "Expense and other-income vouchers"
# The lists open on this month, as "当月" in the system settings chooses it.
printf '[CurrentWork]\nItemIndex=1\n' >"$ROOT/Client/System/SystemSet.ini"
main_menu 2 0 >/dev/null
keys Return
sleep 1.5
keys Insert
w="$(wait_window '^费用开支$')"
# Enter moves on from the date: the payment method with the arrow key (its account follows),
# past the account, a staff code for the handler (it becomes the name), a remark; then two
# lines, each a category code, an amount and a summary, Enter moving on from cell to cell.
keys Return Down Return Return
type_text "001"; keys Return
type_text "本月办公和出差"; keys Return
type_text "201"; keys Return
type_text "385"; keys Return
type_text "打印纸和文件夹"; keys Return
type_text "202"; keys Return
type_text "146.5"; keys Return
type_text "出差车费"
shot cash-voucher "$w"
keys ctrl+s
sleep 0.5
keys Escape
wait_gone "$w"
sleep 0.5
shot cash-voucher-list "$MAIN"
keys Escape
sleep 0.5

echo "Printing a voucher"
# The first expense voucher of this month's list (a click on its row, then Enter) opened;
# Ctrl+P opens the print preview of the whole voucher.
main_menu 2 0 >/dev/null
keys Return
sleep 1.5
# The list is a window inside the main window: its first row lies 185 pixels below the top of
# the main window's client area.
xdotool mousemove --window "$MAIN" 300 185 click 1
sleep 0.3
keys Return
w="$(wait_window '^费用开支$')"
sleep 0.5
d="$(popup_after ctrl+p)"
# Larger, and the page fitted to the width (the first button of the preview's toolbar).
xdotool windowsize "$d" 760 560
sleep 0.5
xdotool mousemove --window "$d" 30 22 click 1
sleep 1
shot cash-voucher-print "$d"
keys Escape
wait_gone "$d"
focus "$w"
keys Escape
wait_gone "$w"
sleep 0.5
keys Escape
sleep 0.5

echo "Purchase documents from the cash report"
# An audited purchase receipt paid in cash on the first of the month: the first row of the
# cash account's detail; Enter on it opens the receipt read-only.
for sql in \
  "insert into HP (ID, BH, PM, DW, GG, JJ, ZT, IsMaterial) values (9001, 'C01', '复印纸', '箱', 'A4 70g', 50, 1, 1), (9002, 'C02', '硒鼓', '只', '12A', 100, 1, 1)" \
  "insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, CGLX, FPLX, SFKFSID, ZHID, YWY, BZ, JE, XFJE, CZY, uFlag) values (${month}9001, 'CS${month}9001', '$day1', 1, 1, 1, 3, 1, 1, '李娜', '办公耗材', 1170, 1170, 'SYS', 1)" \
  "insert into CGSH (ZBID, HH, RQ, CKID, HPID, SL, DJ, NSL, DJBH) values (${month}9001, 1, '$day1', 1, 9001, 10, 50, 17, 'CS${month}9001'), (${month}9001, 2, '$day1', 1, 9002, 5, 100, 17, 'CS${month}9001')"; do
  "$BIN/lmsql" --port "$PORT" --account 001 "$sql" >/dev/null
done
main_menu 2 3 >/dev/null
keys Return
sleep 1.5
keys F6
sleep 1
keys Return
w="$(wait_window '^现金银行明细帐$')"
sleep 0.5
keys Return
d="$(wait_window '^采购入库单$')"
sleep 1
shot purchase-receipt-view "$d"
keys Escape
wait_gone "$d"
focus "$w"
keys Escape
wait_gone "$w"
keys Escape
sleep 0.5

echo "Report print layouts"
# "报表打印格式设计" on for this computer; the account's detail opened from the ledger; its
# pop-up menu's "打印预览(&V)" opens "资料打印", where "新增(&A)" takes the proposed name and
# "设置(&S)" opens the designer.
printf '[Options]\r\nReportDesign=1\r\n' >"$ROOT/Client/System/DefRpt.ini"
main_menu 2 3 >/dev/null
keys Return
sleep 1.5
keys F6
sleep 1
keys Return
w="$(wait_window '^现金银行明细帐$')"
sleep 0.5
popup_after >/dev/null
keys v
d="$(wait_window '^资料打印$')"
keys alt+a
n="$(wait_window '^新增$')"
keys Return
wait_gone "$n"
sleep 0.5
shot print-layouts "$d"
keys alt+s
sleep 1
shot print-layout-design "$d"
keys Escape
sleep 0.5
keys Escape
wait_gone "$d"
focus "$w"
keys Escape
wait_gone "$w"
keys Escape
sleep 0.5

echo "Sales documents from the cash report"
# Two audited sales issues of the first of the month (the second with 500 received in cash)
# and a receipt dated today settling them into the cash account; its number sorts after every
# other movement of today, so Ctrl+End in the cash account's detail reaches it and Enter opens
# it read-only. Ctrl+H then opens the issue of its first line.
today="$(date +%Y-%m-%d)"
for sql in \
  "insert into HP (ID, BH, PM, DW, GG, JJ, JQJ, JJJ, ZT, IsProduct) values (9101, 'S01', '台历', '本', '大号', 8, 9, 12, 1, 1), (9102, 'S02', '笔记本', '本', 'B5', 3, 3.5, 5, 1, 1)" \
  "insert into XSKDZB (ID, DJBH, RQ, KHID, CKID, XSLX, FPLX, SFKFSID, ZHID, YWY, BZ, JE, XSJE, YSJE, CZY, uFlag) values (${month}9101, 'XS${month}9101', '$day1', 1, 1, 2, 1, 0, 0, '李娜', '台历', 2400, 0, 0, 'SYS', 1)" \
  "insert into XSKD (ZBID, HH, RQ, CKID, HPID, SL, DJ, CBDJ, NSL, DJBH) values (${month}9101, 1, '$day1', 1, 9101, 200, 12, 9, 0, 'XS${month}9101')" \
  "insert into XSKDZB (ID, DJBH, RQ, KHID, CKID, XSLX, FPLX, SFKFSID, ZHID, YWY, BZ, JE, XSJE, YSJE, CZY, uFlag) values (${month}9102, 'XS${month}9102', '$day1', 1, 1, 2, 1, 1, 1, '李娜', '笔记本', 1500, 500, 0, 'SYS', 1)" \
  "insert into XSKD (ZBID, HH, RQ, CKID, HPID, SL, DJ, CBDJ, NSL, DJBH) values (${month}9102, 1, '$day1', 1, 9102, 300, 5, 3.5, 0, 'XS${month}9102')" \
  "insert into XSSKZB (ID, DJBH, RQ, KHID, FKLX, SFKFSID, ZHID, JE, YFJE, FKJE, ZK, ZKJE, BZ, CZY, uFlag) values (${month}9901, 'XS${month}9901', '$today', 1, 1, 1, 1, 3400, 3400, 3366, 99, 34, '月中结算', 'SYS', 1)" \
  "insert into XSSK (ZBID, HH, RQ, SRCBillNo, SRCRQ, DDID, JE, YSJE, FKJE, SRCNO, DJBH) values (${month}9901, 1, '$today', 'XS${month}9101', '$day1', ${month}9101, 2400, 0, 2400, 'XS${month}9101', 'XS${month}9901'), (${month}9901, 2, '$today', 'XS${month}9102', '$day1', ${month}9102, 1500, 500, 1000, 'XS${month}9102', 'XS${month}9901')"; do
  "$BIN/lmsql" --port "$PORT" --account 001 "$sql" >/dev/null
done
main_menu 2 3 >/dev/null
keys Return
sleep 1.5
keys F6
sleep 1
keys Return
w="$(wait_window '^现金银行明细帐$')"
sleep 0.5
keys ctrl+End
sleep 0.3
keys Return
d="$(wait_window '^销售收款单$')"
sleep 1
shot sales-receipt-view "$d"
keys ctrl+h
i="$(wait_window '^销售出库单$')"
sleep 1
shot sales-issue-view "$i"
keys Escape
wait_gone "$i"
focus "$d"
keys Escape
wait_gone "$d"
focus "$w"
keys Escape
wait_gone "$w"
keys Escape
sleep 0.5

echo "Server window"
# A server with its window, on a root of its own; a few statements fill its log.
"$BIN/LmServer" --root "$WORK/server-root" --port 0 >"$WORK/server2.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do grep -q '^port ' "$WORK/server2.log" 2>/dev/null && break; sleep 0.1; done
PORT2="$(sed -n 's/^port //p' "$WORK/server2.log")"
"$BIN/lmsql" --port "$PORT2" --accounts >/dev/null
for sql in "select MC, QCJE from ZH" "select BH, MC from SRZCLB order by BH" "select MC from BM"; do
  "$BIN/lmsql" --port "$PORT2" --account 001 "$sql" >/dev/null
done
for _ in $(seq 100); do
  w="$(xdotool search --name '^Main$' 2>/dev/null | tail -n1)"
  [ -n "$w" ] && break
  sleep 0.1
done
[ -n "$w" ] || die "the server window did not appear"
focus "$w"
shot server-window "$w"
# "设置管理员密码..." sits at the left of the window's bottom row.
read -r _ _ _ h < <(geometry_of "$w")
xdotool mousemove --window "$w" 112 $((h - 16)) click 1
d="$(wait_window '^设置管理员密码$')"
shot server-admin-password "$d"
keys Escape
wait_gone "$d"

echo "Server administrator password (client)"
printf 'manual\n' | "$BIN/LmServer" --root "$ROOT" --set-admin-password >/dev/null
main_menu 0 5 >/dev/null
keys Return
manager="$(wait_window '^帐套管理$')"
popup="$(popup_after Menu)"
click_item "$popup" 0 3
w="$(wait_window '^新建帐套$')"
type_text "004"; keys Tab
type_text "分公司帐套"
keys Tab Tab Return
w="$(wait_window '^服务器管理员密码$')"
type_text "manual"
shot accounts-admin-password "$w"
keys Tab Return
wait_gone "$w"
for _ in $(seq 50); do [ -d "$ROOT/Server/data/004" ] && break; sleep 0.1; done
[ -d "$ROOT/Server/data/004" ] || die "account set 004 was not created with the administrator password"

echo "Screenshots saved in docs/manual/images."
