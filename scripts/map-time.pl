#!/usr/bin/perl
# Starts a program and prints how long it took, from the moment before it was
# started to the moment the X server mapped its first top-level window:
#
#   map-time.pl SECONDS PROGRAM [ARGUMENT]...
#
# It prints the milliseconds on stdout, then the milliseconds the program's
# threads had run on a processor by then, and ends the program and everything
# in its process group. The program's own output goes to stderr. The time is
# taken when the server's MapNotify reaches this client, which listens on the
# root window before it starts the program, so no polling interval adds to
# the figure. The window is the program's when its _NET_WM_PID names a process
# of the program's process group. It speaks the core protocol over the local
# socket of $DISPLAY and sends no authorization, so it serves an X server
# started without -auth, with no window manager. Exit status 1 means no window
# within SECONDS (or the program ended first), 2 a usage, connection or
# protocol error. The protocol itself is tests/e2e/X11Client.pm's.
use strict;
use warnings;
use File::Basename qw(dirname);
use Cwd qw(abs_path);
# Found without FindBin, which perl-base lacks.
use lib dirname(abs_path(__FILE__)) . '/../tests/e2e';
use X11Client;
use POSIX qw(setpgid _exit WNOHANG);
use Time::HiRes qw(clock_gettime CLOCK_MONOTONIC);

my ($seconds, @program) = @ARGV;
fail("usage: $0 SECONDS PROGRAM [ARGUMENT]...") unless @program && $seconds =~ /^\d+$/;
my $child = 0;    # the program, until it is reaped
my $group = 0;    # its process group, until it is ended
$SIG{ALRM} = sub { stop_program(); print STDERR "map-time: X server did not answer\n"; exit 2 };
alarm $seconds + 5;

my $x = X11Client->new($ENV{DISPLAY} // '', fail => \&fail, timeout => $seconds);
my $pid_atom = $x->intern('_NET_WM_PID');
my $cardinal = 6;
$x->request(2, 0, pack('L L L', $x->root, 0x800, 0x80000));    # root event mask: SubstructureNotify
$x->round_trip;

my $start = clock_gettime(CLOCK_MONOTONIC);
$child = fork // fail("fork: $!");
if ($child == 0) {
  $x->close_socket;
  setpgid(0, 0);
  open STDOUT, '>&', \*STDERR or _exit(127);
  exec { $program[0] } @program or print STDERR "map-time: cannot start $program[0]: $!\n";
  _exit(127);
}
setpgid($child, $child);    # whichever of the two runs first
$group = $child;

my $deadline = $start + $seconds;
while ((my $left = $deadline - clock_gettime(CLOCK_MONOTONIC)) > 0) {
  if (waitpid($child, WNOHANG) == $child) {
    my $status = $?;
    $child = 0;
    stop_program();
    print STDERR "map-time: $program[0] ended with status $status before it showed a window\n";
    exit 1;
  }
  my $packet = $x->event($left < 0.1 ? $left : 0.1) // next;
  my ($code, $window, $override) = unpack 'C x7 L C', $packet;
  next unless ($code & 0x7f) == 19 && !$override;    # MapNotify of a managed window
  my $at = clock_gettime(CLOCK_MONOTONIC);
  next unless in_group(window_pid($x, $window));
  printf "%.3f %.3f\n", 1000 * ($at - $start), cpu_milliseconds($child);
  stop_program();
  exit 0;
}
stop_program();
print STDERR "map-time: $program[0] showed no window within $seconds s\n";
exit 1;

# The time the program's threads have run on a processor so far, from the
# scheduler's own nanosecond counts; what it started itself is not counted.
sub cpu_milliseconds {
  my ($pid) = @_;
  my $nanoseconds = 0;
  for my $task (glob "/proc/$pid/task/*/schedstat") {
    open my $stat, '<', $task or next;
    $nanoseconds += (split ' ', <$stat> // '0')[0];
  }
  return $nanoseconds / 1e6;
}

# Ends the program's process group: what the program started goes too.
sub stop_program {
  return unless $group;
  kill 'TERM', -$group;
  for (1 .. 50) {
    last unless $child;
    $child = 0 if waitpid($child, WNOHANG) == $child;
    select undef, undef, undef, 0.02 if $child;
  }
  kill 'KILL', -$group if kill 0, -$group;
  waitpid $child, 0 if $child;
  $child = $group = 0;
}

# Whether process PID belongs to the program's process group: a wrapper the
# program runs under (strace, a shell) must not hide its window.
sub in_group {
  my ($pid) = @_;
  return 0 unless $pid;
  return 1 if $pid == $group;
  open my $stat, '<', "/proc/$pid/stat" or return 0;
  my ($its_group) = (<$stat> // '') =~ /\)\s+\S+\s+\d+\s+(\d+)/;
  return ($its_group // 0) == $group;
}

sub window_pid {
  my ($x, $window) = @_;
  $x->request(20, 0, pack('L L L L L', $window, $pid_atom, $cardinal, 0, 1));    # GetProperty
  my $answer = $x->reply;
  my ($format, $length) = unpack 'x C x14 L', $answer;
  return 0 unless $format == 32 && $length == 1;
  return unpack 'x32 L', $answer;
}

sub fail {
  stop_program();
  print STDERR "map-time: @_\n";
  exit 2;
}
