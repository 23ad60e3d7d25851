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
# socket of $DISPLAY with perl-base alone and sends no authorization, so it
# serves an X server started without -auth. Exit status 1 means no answer in
# time, 2 a usage, connection or protocol error.
use strict;
use warnings;
use Socket qw(AF_UNIX SOCK_STREAM pack_sockaddr_un);

my ($command, $window_arg, $seconds) = @ARGV;
$seconds //= 10;
fail("usage: $0 ping|delete WINDOW [SECONDS]")
  unless defined $window_arg && ($command // '') =~ /^(ping|delete)$/
  && $window_arg =~ /^(0x[0-9a-f]+|\d+)$/i && $seconds =~ /^\d+$/;
my $window = $window_arg =~ /^0x/i ? hex $window_arg : $window_arg;
$SIG{ALRM} = sub { print STDERR "wm-protocols: X server did not answer\n"; exit 2 };
alarm $seconds + 5;

my $x = connect_display($ENV{DISPLAY} // '');
my $root = setup($x);
my $protocols = intern($x, 'WM_PROTOCOLS');

if ($command eq 'delete') {
  send_client_message($x, $window, $protocols, intern($x, 'WM_DELETE_WINDOW'), 0);
  round_trip($x);
  exit 0;
}

# The client answers a ping by sending the message back to the root window,
# for the window manager to see. Qt sends it there for StructureNotify and
# SubstructureRedirect, other toolkits for SubstructureNotify: listen for both
# notify masks first (asking for SubstructureRedirect would make this a window
# manager). The token in the timestamp field tells this ping's answer from
# any other.
request($x, 2, 0, pack('L L L', $root, 0x800, 0x20000 | 0x80000));    # root event mask
my $ping = intern($x, '_NET_WM_PING');
my $token = ($$ << 8 | time) & 0xffffffff;
send_client_message($x, $window, $protocols, $ping, $token, $window);
my $deadline = time + $seconds;
while ((my $left = $deadline - time) > 0) {
  my $packet = read_packet($x, $left) // last;
  my ($code, $format, $target, $type, $kind, $stamp, $about) = unpack 'C C x2 L L L L L', $packet;
  exit 0 if ($code & 0x7f) == 33 && $format == 32 && $type == $protocols
    && $kind == $ping && $stamp == $token && $about == $window;
}
print STDERR "wm-protocols: window $window_arg did not answer a ping within $seconds s\n";
exit 1;

sub connect_display {
  my ($display) = @_;
  my ($number) = $display =~ /^(?:unix)?:(\d+)(?:\.\d+)?$/
    or fail("DISPLAY '$display' is not a local display");
  my $path = "/tmp/.X11-unix/X$number";
  socket(my $socket, AF_UNIX, SOCK_STREAM, 0) or fail("socket: $!");
  # The file in /tmp first, then the abstract name Linux servers listen on too.
  connect($socket, pack_sockaddr_un($path)) or connect($socket, pack_sockaddr_un("\0$path"))
    or fail("cannot connect to $path: $!");
  return $socket;
}

# Returns the first screen's root window.
sub setup {
  my ($x) = @_;
  write_all($x, pack('A1 x S S S S x2', 'l', 11, 0, 0, 0));
  my ($status, $reason_length, $words) = unpack 'C C x4 S', read_exactly($x, 8);
  my $body = read_exactly($x, 4 * $words);
  fail('connection refused: ' . substr($body, 0, $reason_length)) if $status == 0;
  fail('the server asks for authorization') if $status != 1;
  my ($vendor_length, $formats) = unpack 'x16 S x2 x C', $body;
  return unpack 'L', substr($body, 32 + padded($vendor_length) + 8 * $formats, 4);
}

sub intern {
  my ($x, $name) = @_;
  request($x, 16, 0, pack('S x2 a*', length $name, $name));
  my $atom = unpack 'x8 L', reply($x);
  fail("no atom $name") unless $atom;
  return $atom;
}

sub send_client_message {
  my ($x, $target, $type, @data) = @_;
  my $event = pack 'C C x2 L L L5', 33, 32, $target, $type, (@data, (0) x 5)[0 .. 4];
  request($x, 25, 0, pack('L L a32', $target, 0, $event));    # to the window's owner
}

# GetInputFocus: once its reply is in, the server has dealt with every request
# before it, and reply() would have reported any error among them.
sub round_trip {
  my ($x) = @_;
  request($x, 43, 0, '');
  reply($x);
}

sub request {
  my ($x, $opcode, $detail, $data) = @_;
  $data .= "\0" x (padded(length $data) - length $data);
  write_all($x, pack('C C S', $opcode, $detail, 1 + length($data) / 4) . $data);
}

# The next reply; events in between are dropped, errors are fatal.
sub reply {
  my ($x) = @_;
  for (;;) {
    my $packet = read_packet($x, $seconds) // fail('no reply');
    return $packet if unpack('C', $packet) == 1;
  }
}

# One error, reply or event, waiting at most $wait seconds for it to begin.
sub read_packet {
  my ($x, $wait) = @_;
  my $ready = '';
  vec($ready, fileno $x, 1) = 1;
  return undef unless select($ready, undef, undef, $wait);
  my $packet = read_exactly($x, 32);
  my ($kind, $error, $extra) = unpack 'C C x2 L', $packet;
  fail("X error $error") if $kind == 0;
  $packet .= read_exactly($x, 4 * $extra) if $kind == 1;
  return $packet;
}

sub read_exactly {
  my ($x, $length) = @_;
  my $data = '';
  while (length $data < $length) {
    my $n = sysread($x, $data, $length - length $data, length $data);
    fail(defined $n ? 'the X server closed the connection' : "read: $!") unless $n;
  }
  return $data;
}

sub write_all {
  my ($x, $data) = @_;
  while (length $data) {
    my $n = syswrite($x, $data) // fail("write: $!");
    substr($data, 0, $n) = '';
  }
}

sub padded { return ($_[0] + 3) & ~3 }

sub fail {
  print STDERR "wm-protocols: @_\n";
  exit 2;
}
