#!/usr/bin/perl
# Sends a top-level window the two WM_PROTOCOLS messages a window manager
# would, on a bare X server where no window manager runs:
#
#   wm-protocols.pl ping WINDOW [SECONDS]  _NET_WM_PING; exit 0 once the
#                                           client's event loop answers it
#   wm-protocols.pl delete WINDOW          WM_DELETE_WINDOW, as a title-bar
#                                           close button sends it
#
# WINDOW is a decimal or 0x id. It speaks the core protocol over the local
# socket of $DISPLAY with perl-base alone (X11Client.pm, beside it) and sends
# no authorization, so it serves an X server started without -auth. Exit
# status 1 means no answer in time, 2 a usage, connection or protocol error.
use strict;
use warnings;
use File::Basename qw(dirname);
use Cwd qw(abs_path);
# Beside this file, found without FindBin, which perl-base lacks.
use lib dirname(abs_path(__FILE__));
use X11Client;

my ($command, $window_arg, $seconds) = @ARGV;
$seconds //= 10;
fail("usage: $0 ping|delete WINDOW [SECONDS]")
  unless defined $window_arg && ($command // '') =~ /^(ping|delete)$/
  && $window_arg =~ /^(0x[0-9a-f]+|\d+)$/i && $seconds =~ /^\d+$/;
my $window = $window_arg =~ /^0x/i ? hex $window_arg : $window_arg;
$SIG{ALRM} = sub { print STDERR "wm-protocols: X server did not answer\n"; exit 2 };
alarm $seconds + 5;

my $x = X11Client->new($ENV{DISPLAY} // '', fail => \&fail, timeout => $seconds);
my $protocols = $x->intern('WM_PROTOCOLS');

if ($command eq 'delete') {
  send_client_message($x, $window, $protocols, $x->intern('WM_DELETE_WINDOW'), 0);
  $x->round_trip;
  exit 0;
}

# The client answers a ping by sending the message back to the root window,
# for the window manager to see. Qt sends it there for StructureNotify and
# SubstructureRedirect, other toolkits for SubstructureNotify: listen for both
# notify masks first (asking for SubstructureRedirect would make this a window
# manager). The token in the timestamp field tells this ping's answer from
# any other.
$x->request(2, 0, pack('L L L', $x->root, 0x800, 0x20000 | 0x80000));    # root event mask
my $ping = $x->intern('_NET_WM_PING');
my $token = ($$ << 8 | time) & 0xffffffff;
send_client_message($x, $window, $protocols, $ping, $token, $window);
my $deadline = time + $seconds;
while ((my $left = $deadline - time) > 0) {
  my $packet = $x->event($left) // last;
  my ($code, $format, $target, $type, $kind, $stamp, $about) = unpack 'C C x2 L L L L L', $packet;
  exit 0 if ($code & 0x7f) == 33 && $format == 32 && $type == $protocols
    && $kind == $ping && $stamp == $token && $about == $window;
}
print STDERR "wm-protocols: window $window_arg did not answer a ping within $seconds s\n";
exit 1;

sub send_client_message {
  my ($x, $target, $type, @data) = @_;
  my $event = pack 'C C x2 L L L5', 33, 32, $target, $type, (@data, (0) x 5)[0 .. 4];
  $x->request(25, 0, pack('L L a32', $target, 0, $event));    # to the window's owner
}

sub fail {
  print STDERR "wm-protocols: @_\n";
  exit 2;
}
